#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Every game data file is opened by name through this layer. Files come from the data pack
// "main.pak"; a file of the same (lower-cased) name below the override folder "loc/" wins, so a
// single file can be replaced without rebuilding the pack. Handles are read with stdio-shaped
// wrappers, and an ordinary disk stream goes through the same wrappers, so a reader does not care
// where its bytes come from.
//
// Pack layout (little-endian, read only):
//   u32 n, n bytes of header text (ignored), u32 index offset;
//   at the index: i32 count, then count records of {u32 name length (<= 512, the name's zero byte
//   inside it), name bytes, u32 start, u32 end} with start <= end <= pack size.
//
// Each handle keeps its own read position (reads are positioned reads on the pack's descriptor),
// so any number of packed files can be open and read in turn. The two contexts are still there
// for the music reader, which selects context 1 around its calls; they change nothing about what a
// handle reads.

struct PakEntry {
    uint32_t start = 0;
    uint32_t end = 0; // one past the last byte
};

// A stream handle from PakOpen / PakOpenDisk; null means "no file".
struct PakStream;
using PakHandle = PakStream*;

class CPakFile {
public:
    static constexpr uint32_t kMaxNameLength = 512;
    static constexpr int kContextCount = 2;

    CPakFile();
    ~CPakFile();
    CPakFile(const CPakFile&) = delete;
    CPakFile& operator=(const CPakFile&) = delete;

    // Empties the index, opens path for each context and reads the header and index, checking every
    // record against the file. On any failure the index stays empty (nothing is served from the
    // pack), the reason is kept in LastError() and the result is false. Quiet: the caller reports.
    bool ReadIndex(const std::string& path);
    void Clear();

    // Looks up an already lower-cased name. True and the entry when present.
    bool Locate(const std::string& lowerName, PakEntry* entry = nullptr) const;

    bool IsOpen() const { return streams_[0] != nullptr; }
    const std::string& Path() const { return path_; }
    const std::string& LastError() const { return error_; }
    uint64_t PackSize() const { return packSize_; }
    const std::map<std::string, PakEntry>& Index() const { return index_; }

    // A context's own stream on the pack (null when none). Handles share it, so a handle stays
    // readable even when the index is read again from another file.
    struct Stream;
    std::shared_ptr<Stream> ContextStream(int context) const;

private:
    bool Fail(std::string message);

    std::map<std::string, PakEntry> index_;
    std::shared_ptr<Stream> streams_[kContextCount];
    std::string path_;
    std::string error_;
    uint64_t packSize_ = 0;
};

// The one pack object, created on first use. On creation it quietly tries "main.pak" in the
// working folder, then beside the executable; OpenMainPak is the loud form the program uses.
CPakFile& GetPakFile();

// Start-up: find "main.pak" (working folder, then the executable's folder) and read its index.
// On failure prints a clear message naming the file on stderr, stores it in *message when given,
// and returns false; the program should then end with a non-zero exit code.
bool OpenMainPak(std::string* message = nullptr);

// Points the layer at a given pack file (tests, tools). Same checks and result as ReadIndex.
bool PakUseFile(const std::string& path);

// The override folder ("loc" relative to the working folder by default). Empty turns it off.
void PakSetLocFolder(const std::string& folder);
const std::string& PakLocFolder();

// A copy with A..Z lowered; every other byte, separators included, unchanged.
std::string LowerCaseName(std::string_view name);

// Opens a game data file: "loc/<lower-cased name>" on disk with the caller's mode ("\" becomes
// "/" on disk), else the packed file of that lower-cased name, else null.
PakHandle PakOpen(const std::string& name, const char* mode = "rb");
// Opens a plain disk file (saves, profiles) so that it reads through the same wrappers.
PakHandle PakOpenDisk(const std::string& path, const char* mode = "rb");
// Wraps an already open stdio stream; the handle owns it and PakClose closes it.
PakHandle PakFromStream(std::FILE* stream);

size_t PakRead(void* buffer, size_t size, size_t count, PakHandle h);
int PakGetc(PakHandle h);                             // next byte, or -1 (EOF) at the end
char* PakGets(char* buffer, int length, PakHandle h); // like fgets; null at the end
int PakSeek(PakHandle h, long offset, int origin);    // SEEK_SET / SEEK_CUR / SEEK_END
long PakTell(PakHandle h);
int PakClose(PakHandle h);
bool PakIsPacked(PakHandle h); // served from the pack (not from disk)

// Makes context 0 (everything) or 1 (the music stream) current; returns the index.
int PakSelectContext(int index);
int PakCurrentContext();

// Reads a whole file (loc/ or pack) into out. False, with out empty, when it is absent or unreadable.
bool PakReadAll(const std::string& name, std::vector<uint8_t>& out);

// Owns one handle; ReadLine is PakGets.
class CTextFile {
public:
    CTextFile() = default;
    ~CTextFile() { Close(); }
    CTextFile(const CTextFile&) = delete;
    CTextFile& operator=(const CTextFile&) = delete;

    bool Open(const std::string& path, const char* mode = "r");
    char* ReadLine(char* buffer, int length) { return h_ ? PakGets(buffer, length, h_) : nullptr; }
    void Close();
    bool IsOpen() const { return h_ != nullptr; }
    PakHandle Handle() const { return h_; }

private:
    PakHandle h_ = nullptr;
};

// The pack format's writer, shared by the pack build tool and the tests: header text, the files'
// bytes in the order given, then the index with the names exactly as given (the caller sorts and
// lower-cases them). The result is the whole pack file.
struct PakSource {
    std::string name;
    std::string bytes;
};
std::string BuildPakImage(const std::vector<PakSource>& files,
                          std::string_view header = "Kelvarine data pack");
