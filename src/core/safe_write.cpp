#include "core/safe_write.h"

#include <cerrno>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The rename lives in the folder's entries: they too must reach the disk, or a power cut soon
// after a save could bring back the old file (or none). The file itself is whole either way, so a
// folder that cannot be synced (some file systems refuse) costs nothing but the note.
void SyncFolder(const fs::path& folder) {
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    if (fsync(fd) != 0 && errno != EINVAL)
        std::fprintf(stderr, "Cannot sync %s: %s\n", folder.c_str(), std::strerror(errno));
    close(fd);
}

// "<name>.tmp-" and the six characters mkstemp puts in place of XXXXXX.
bool IsTemporaryOf(const std::string& name, const std::string& file) {
    const std::string prefix = file + ".tmp-";
    return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

int RemoveStaleTemporaries(const fs::path& path) {
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const std::string file = path.filename().string();
    std::error_code ec;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && IsTemporaryOf(it->path().filename().string(), file))
            stale.push_back(it->path());
    int removed = 0;
    for (const fs::path& p : stale) removed += fs::remove(p, ec) ? 1 : 0;
    return removed;
}

SafeFileWriter::~SafeFileWriter() { Abort(); }

bool SafeFileWriter::Open(const fs::path& path) {
    Abort();
    failed_ = false;
    target_ = path;
    fs::path folder = path.parent_path();
    // mkstemp keeps two writers of one file from sharing a temporary, and the temporary's name never
    // clashes with a real file of the game.
    std::string pattern = (folder / (path.filename().string() + ".tmp-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        std::fprintf(stderr, "Cannot write %s: %s\n", path.string().c_str(), std::strerror(errno));
        failed_ = true;
        return false;
    }
    temp_ = name.data();
    // mkstemp makes the file private; keep the old file's permissions, or the usual ones for a new file.
    struct stat old {};
    fchmod(fd, stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    file_ = fdopen(fd, "wb");
    if (file_ == nullptr) {
        std::fprintf(stderr, "Cannot write %s: %s\n", path.string().c_str(), std::strerror(errno));
        close(fd);
        std::error_code ec;
        fs::remove(temp_, ec);
        temp_.clear();
        failed_ = true;
        return false;
    }
    return true;
}

bool SafeFileWriter::Write(const void* data, size_t size) {
    if (file_ == nullptr || failed_) {
        failed_ = true;
        return false;
    }
    if (size == 0) return true;
    if (std::fwrite(data, 1, size, file_) != size) {
        std::fprintf(stderr, "Cannot write %s: %s\n", target_.string().c_str(),
                     std::strerror(errno));
        failed_ = true;
        return false;
    }
    return true;
}

bool SafeFileWriter::Commit() {
    if (file_ == nullptr) return false;
    bool ok = !failed_;
    if (ok && std::fflush(file_) != 0) ok = false;
    // The data must be on the disk before the rename makes it the file, or a power cut could leave an
    // empty file where the old one was.
    if (ok && fsync(fileno(file_)) != 0) ok = false;
    int closeResult = std::fclose(file_);
    file_ = nullptr;
    if (closeResult != 0) ok = false;
    if (ok) {
        std::error_code ec;
        fs::rename(temp_, target_, ec);
        if (ec) {
            std::fprintf(stderr, "Cannot replace %s: %s\n", target_.string().c_str(),
                         ec.message().c_str());
            ok = false;
        } else {
            SyncFolder(target_.parent_path());
        }
    } else {
        std::fprintf(stderr, "Cannot write %s: %s\n", target_.string().c_str(),
                     std::strerror(errno));
    }
    if (!ok) {
        std::error_code ec;
        fs::remove(temp_, ec);
        failed_ = true;
    }
    temp_.clear();
    return ok;
}

void SafeFileWriter::Abort() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        std::error_code ec;
        fs::remove(temp_, ec);
        temp_.clear();
    }
}

bool WriteFileSafely(const fs::path& path, std::string_view bytes) {
    SafeFileWriter writer;
    if (!writer.Open(path)) return false;
    if (!writer.Write(bytes)) return false;
    return writer.Commit();
}
