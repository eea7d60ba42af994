#pragma once
// Every file the game writes (saves, the profile, settings) goes through here: the bytes go to a
// temporary file in the target's own folder, every write and the flush are checked, the data is
// synced, and only then is the temporary renamed over the old file. A crash, a full disk or a
// failed write therefore never destroys the previous file, and the caller learns the outcome.

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

// Writes bytes to path safely (see above). False on any failure; the old file is then untouched and
// no temporary is left behind. The target folder must exist.
bool WriteFileSafely(const std::filesystem::path& path, std::string_view bytes);

// Removes the temporaries a writer of path left when it was killed before its rename
// ("<name>.tmp-XXXXXX" beside path). Only for a folder no other writer is using at the moment:
// the game writes one file at a time and calls this between writes. Returns how many it removed.
int RemoveStaleTemporaries(const std::filesystem::path& path);

// The streaming form, for writers that produce their bytes piece by piece.
//   SafeFileWriter w; if (!w.Open(path)) ...; w.Write(...); ...; if (!w.Commit()) ...
// Any failed write latches the error; Commit then fails and leaves the old file as it was.
// Destroying an uncommitted writer removes the temporary and keeps the old file.
class SafeFileWriter {
public:
    SafeFileWriter() = default;
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary beside path. False (and a line on stderr) when it cannot be created.
    bool Open(const std::filesystem::path& path);
    bool IsOpen() const { return file_ != nullptr; }

    // Appends bytes; false once any write has failed.
    bool Write(const void* data, size_t size);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }

    // Flushes, syncs, closes and renames over the target. True only when all of it succeeded.
    bool Commit();
    // Drops the temporary; the target stays as it was.
    void Abort();

    bool Failed() const { return failed_; }
    const std::filesystem::path& Target() const { return target_; }

private:
    std::FILE* file_ = nullptr;
    std::filesystem::path target_;
    std::filesystem::path temp_;
    bool failed_ = false;
};
