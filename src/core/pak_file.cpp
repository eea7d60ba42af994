/*
 * Reads game files by name, from a loose folder or from one pack file, through stdio-like calls on
 * a single handle type. PakOpen tries the folder first and then the pack's index, which ReadIndex
 * must have filled. The read, seek and tell calls branch on whether the handle holds a FILE or a
 * byte range of the pack. Packed handles may share a descriptor, but each keeps its own position
 * and reads with pread, so they do not disturb one another. The folder, the selected context and
 * the pack object are process-wide state.
 */
#include "core/pak_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

// Owns one descriptor of the pack. Both CPakFile and the open handles hold it through shared_ptr,
// so after Clear or another ReadIndex a handle that is already open goes on reading the old file,
// and the descriptor closes with its last holder.
struct CPakFile::Stream {
    int fd = -1;
    explicit Stream(int f) : fd(f) {}
    ~Stream() {
        if (fd >= 0) ::close(fd);
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
};

// Either file is set, or pack together with the range; file decides which branch each call takes.
// The offsets are absolute: an entry at 1000 to 1500 opens with pos 1000, which PakTell reports as
// 0.
struct PakStream {
    // Disk stream.
    std::FILE* file = nullptr;
    // Packed file: absolute range and own position in the pack.
    std::shared_ptr<CPakFile::Stream> pack;
    int context = 0;
    uint64_t start = 0;
    uint64_t end = 0;
    uint64_t pos = 0;
    // Small read-ahead so byte-at-a-time readers (the CSV reader) do not make a system call per byte.
    uint8_t buf[4096];
    // The buffer is matched by absolute offset, so a seek need not discard it. With bufLen 0 no
    // position matches, which makes the first small read fill it.
    uint64_t bufStart = 0; // absolute offset of buf[0]
    size_t bufLen = 0;
};

namespace {

int g_context = 0;
std::string g_locFolder = "loc";

// pread may deliver fewer bytes than asked or be interrupted by a signal, so the loop resumes
// where it stopped. Reaching the end of the file early counts as failure.
bool ReadExact(int fd, uint64_t offset, void* out, size_t size) {
    auto* p = static_cast<uint8_t*>(out);
    while (size > 0) {
        ssize_t got = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        size -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

// Little-endian, put together byte by byte because the fields of an index record can start at any
// alignment: the bytes 10 27 00 00 (hex) give 10000.
uint32_t LoadU32(const uint8_t* b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// Follows Linux's link to the running program; an empty result makes MainPakCandidates leave out
// the second place.
std::string ExecutableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

// The places "main.pak" is looked for, in order.
std::vector<std::string> MainPakCandidates() {
    std::vector<std::string> out;
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    out.push_back(ec ? std::string("main.pak") : (cwd / "main.pak").string());
    std::string exeDir = ExecutableFolder();
    if (!exeDir.empty() && exeDir + "/main.pak" != out[0]) out.push_back(exeDir + "/main.pak");
    return out;
}

// On Linux fopen can open a directory for reading, so the type is checked on the opened stream
// itself.
bool IsRegularFile(std::FILE* f) {
    struct stat st;
    return ::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode);
}

// A name that may be looked for below loc/: relative and never climbing out of the folder.
bool SafeRelativeName(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    size_t i = 0;
    // Checks each part between slashes. Only a part that is exactly two dots refuses the name:
    // "maps/../x" is refused, "maps/a..b" passes. For the last part j is the name's length, so i
    // ends one past it and the loop stops.
    while (i <= name.size()) {
        size_t j = name.find('/', i);
        if (j == std::string::npos) j = name.size();
        if (name.compare(i, j - i, "..") == 0 && j - i == 2) return false;
        i = j + 1;
    }
    return true;
}

PakHandle NewDiskHandle(std::FILE* f) {
    auto* h = new PakStream;
    h->file = f;
    return h;
}

// Reads up to size bytes of a packed file at its position, never past its end.
size_t PackedRead(PakStream* h, void* out, size_t size) {
    // A seek may have left pos beyond end; without this test the unsigned subtraction below would
    // wrap to a huge size.
    if (h->pos >= h->end) return 0;
    size = static_cast<size_t>(std::min<uint64_t>(size, h->end - h->pos));
    auto* dst = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < size) {
        // Serves whatever part the buffer covers. A request for 100 bytes with 40 left in the
        // buffer copies 40, then comes round again to refill for the other 60.
        if (h->pos >= h->bufStart && h->pos < h->bufStart + h->bufLen) {
            size_t off = static_cast<size_t>(h->pos - h->bufStart);
            size_t n = std::min(size - done, h->bufLen - off);
            std::memcpy(dst + done, h->buf + off, n);
            done += n;
            h->pos += n;
            continue;
        }
        size_t want = size - done;
        if (want >= sizeof(h->buf)) {
            // Large reads go straight to the caller's buffer.
            ssize_t got;
            do got = ::pread(h->pack->fd, dst + done, want, static_cast<off_t>(h->pos));
            while (got < 0 && errno == EINTR);
            if (got <= 0) break;
            done += static_cast<size_t>(got);
            h->pos += static_cast<uint64_t>(got);
            continue;
        }
        // The fill stops at the entry's end, so bytes of a neighbouring entry are never buffered.
        // Nothing is copied out here; the next pass of the loop does that.
        size_t fill = static_cast<size_t>(std::min<uint64_t>(sizeof(h->buf), h->end - h->pos));
        ssize_t got;
        do got = ::pread(h->pack->fd, h->buf, fill, static_cast<off_t>(h->pos));
        while (got < 0 && errno == EINTR);
        // A failed read leaves the buffer's contents unreliable, so it is marked empty; the caller
        // gets the count reached so far.
        if (got <= 0) {
            h->bufLen = 0;
            break;
        }
        h->bufStart = h->pos;
        h->bufLen = static_cast<size_t>(got);
    }
    return done;
}

} // namespace

CPakFile::CPakFile() = default;
CPakFile::~CPakFile() = default;

void CPakFile::Clear() {
    index_.clear();
    for (auto& s : streams_) s.reset();
    path_.clear();
    packSize_ = 0;
}

// Clearing first means a failed ReadIndex leaves no entries and no streams behind, only the
// message. The constant false lets callers fail in one return statement.
bool CPakFile::Fail(std::string message) {
    Clear();
    error_ = std::move(message);
    return false;
}

std::shared_ptr<CPakFile::Stream> CPakFile::ContextStream(int context) const {
    if (context < 0 || context >= kContextCount) return nullptr;
    return streams_[context];
}

bool CPakFile::ReadIndex(const std::string& path) {
    Clear();
    error_.clear();
    // Every context gets a descriptor of its own on the same file; the index is read through the
    // first.
    for (auto& s : streams_) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return Fail("cannot open the data pack " + path + ": " + std::strerror(errno));
        s = std::make_shared<Stream>(fd);
    }
    const int fd = streams_[0]->fd;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Fail("the data pack " + path + " is not a regular file");
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const std::string damaged = "the data pack " + path + " is damaged: ";

    // Layout: a 4-byte header length, the header, a 4-byte index offset, and at that offset a
    // count followed by the records. With a 10-byte header the index offset sits at byte 14.
    uint8_t b[12];
    if (!ReadExact(fd, 0, b, 4)) return Fail(damaged + "it is too short to hold a header");
    // Widened to 64 bits so that the sums in the range checks cannot wrap for values near 2^32.
    const uint64_t headerLen = LoadU32(b);
    if (4 + headerLen + 4 > size) return Fail(damaged + "its header runs past the end of the file");
    if (!ReadExact(fd, 4 + headerLen, b, 4)) return Fail(damaged + "cannot read the index offset");
    const uint64_t indexAt = LoadU32(b);
    if (indexAt + 4 > size) return Fail(damaged + "the index offset lies past the end of the file");
    if (!ReadExact(fd, indexAt, b, 4)) return Fail(damaged + "cannot read the index");
    const int32_t count = static_cast<int32_t>(LoadU32(b));

    std::map<std::string, PakEntry> index;
    // A count of zero, or one that is negative as an int32_t, skips the records and yields an open
    // pack without entries.
    if (count > 0) {
        // Each record needs at least 4 + 1 + 8 bytes: a count the file cannot hold is corrupt.
        const uint64_t room = size - indexAt - 4;
        if (static_cast<uint64_t>(count) * 13 > room)
            return Fail(damaged + "its index claims " + std::to_string(count) +
                        " files, more than it can hold");
        // The records lie between the count and the end of the file; read them in one go, but never
        // more than the longest records could take (an index near the start of a big pack).
        const uint64_t most = static_cast<uint64_t>(count) * (4 + kMaxNameLength + 8);
        std::vector<uint8_t> raw(static_cast<size_t>(std::min(room, most)));
        if (!raw.empty() && !ReadExact(fd, indexAt + 4, raw.data(), raw.size()))
            return Fail(damaged + "cannot read the index");
        size_t at = 0;
        for (int32_t i = 0; i < count; ++i) {
            const std::string rec = "index record " + std::to_string(i) + " ";
            // Every advance of at is checked beforehand, so at never exceeds raw.size() and these
            // subtractions cannot wrap.
            if (raw.size() - at < 4) return Fail(damaged + rec + "is cut off");
            const uint32_t nameLen = LoadU32(&raw[at]);
            at += 4;
            if (nameLen == 0 || nameLen > kMaxNameLength)
                return Fail(damaged + rec + "has a name length of " + std::to_string(nameLen));
            if (raw.size() - at < static_cast<size_t>(nameLen) + 8)
                return Fail(damaged + rec + "is cut off");
            const char* name = reinterpret_cast<const char*>(&raw[at]);
            const void* zero = std::memchr(name, 0, nameLen);
            if (!zero) return Fail(damaged + rec + "has a name without its terminating zero");
            // The key ends at the first zero byte, while at moves on by the full nameLen, so bytes
            // between that zero and the end of the name field are skipped.
            std::string key(name, static_cast<const char*>(zero));
            at += nameLen;
            PakEntry e{LoadU32(&raw[at]), LoadU32(&raw[at + 4])};
            at += 8;
            if (e.start > e.end || e.end > size)
                return Fail(damaged + rec + "(\"" + key + "\") points outside the file");
            index.emplace(std::move(key), e); // the first of two same names wins
        }
    }
    // Reached only when every record has passed its checks, so the pack never exposes a partly
    // read index.
    index_ = std::move(index);
    path_ = path;
    packSize_ = size;
    return true;
}

// The match is exact and the keys are kept as the pack spells them. PakOpen asks in lower case, so
// it finds only entries stored in lower case.
bool CPakFile::Locate(const std::string& lowerName, PakEntry* entry) const {
    if (!IsOpen()) return false;
    auto it = index_.find(lowerName);
    if (it == index_.end()) return false;
    if (entry) *entry = it->second;
    return true;
}

// The first call reads the first main.pak that exists. If there is none, or reading it fails, the
// object is still returned but stays without entries, and lookups find nothing.
CPakFile& GetPakFile() {
    static CPakFile* pak = [] {
        auto* p = new CPakFile;
        for (const auto& candidate : MainPakCandidates()) {
            if (::access(candidate.c_str(), F_OK) == 0) {
                p->ReadIndex(candidate);
                break;
            }
        }
        return p;
    }();
    static struct Deleter {
        ~Deleter() { delete pak; }
    } deleter;
    return *pak;
}

// Existence alone picks the candidate: when the first main.pak exists but cannot be read, the
// second place is not tried.
bool OpenMainPak(std::string* message) {
    std::string found;
    std::string looked;
    for (const auto& candidate : MainPakCandidates()) {
        if (!looked.empty()) looked += " and ";
        looked += candidate;
        if (::access(candidate.c_str(), F_OK) == 0) {
            found = candidate;
            break;
        }
    }
    std::string msg;
    if (found.empty()) {
        msg = "Kelvarine cannot start: the data pack main.pak was not found (looked for " + looked +
              ").";
    } else if (GetPakFile().IsOpen() && GetPakFile().Path() == found) {
        return true; // already read on first use
    } else if (!GetPakFile().ReadIndex(found)) {
        msg = "Kelvarine cannot start: " + GetPakFile().LastError() + ".";
    } else {
        return true;
    }
    std::fprintf(stderr, "%s\n", msg.c_str());
    if (message) *message = msg;
    return false;
}

bool PakUseFile(const std::string& path) { return GetPakFile().ReadIndex(path); }

void PakSetLocFolder(const std::string& folder) { g_locFolder = folder; }
const std::string& PakLocFolder() { return g_locFolder; }

// Changes only the ASCII letters A to Z, so bytes of other encodings pass through and the result
// does not depend on the locale.
std::string LowerCaseName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Game data is only ever read; a writing mode here is a caller's mistake that would create or
// truncate files below loc/.
static bool ReadOnlyMode(const char* mode) { return !std::strpbrk(mode, "wa+"); }

PakHandle PakOpen(const std::string& name, const char* mode) {
    if (!mode) mode = "rb";
    if (!ReadOnlyMode(mode)) {
        std::fprintf(stderr, "PakOpen: refusing to open game data file %s for writing (mode %s)\n",
                     name.c_str(), mode);
        return nullptr;
    }
    const std::string lower = LowerCaseName(name);
    // An empty folder name turns the disk lookup off. Otherwise a loose file hides the pack entry
    // of the same name.
    if (!g_locFolder.empty()) {
        std::string disk = lower;
        // Only the disk name gets forward slashes; the pack is searched with the separators the
        // caller used.
        std::replace(disk.begin(), disk.end(), '\\', '/');
        if (SafeRelativeName(disk)) {
            if (std::FILE* f = std::fopen((g_locFolder + "/" + disk).c_str(), mode)) {
                if (IsRegularFile(f)) return NewDiskHandle(f);
                std::fclose(f);
            }
        }
    }
    CPakFile& pak = GetPakFile();
    PakEntry e;
    if (!pak.Locate(lower, &e)) return nullptr;
    // The stream is fixed when the file is opened, so a later PakSelectContext affects only files
    // opened after it.
    auto stream = pak.ContextStream(g_context);
    if (!stream) return nullptr;
    auto* h = new PakStream;
    h->pack = std::move(stream);
    h->context = g_context;
    h->start = e.start;
    h->end = e.end;
    h->pos = e.start;
    return h;
}

// Unlike PakOpen, this takes the path as it stands, without lower-casing or the pack, and accepts
// writing modes.
PakHandle PakOpenDisk(const std::string& path, const char* mode) {
    std::FILE* f = std::fopen(path.c_str(), mode ? mode : "rb");
    if (!f) return nullptr;
    if (!IsRegularFile(f)) {
        std::fclose(f);
        return nullptr;
    }
    return NewDiskHandle(f);
}

// The handle takes the stream over: PakClose will fclose it.
PakHandle PakFromStream(std::FILE* stream) { return stream ? NewDiskHandle(stream) : nullptr; }

size_t PakRead(void* buffer, size_t size, size_t count, PakHandle h) {
    if (!h || !buffer || size == 0 || count == 0) return 0;
    if (h->file) return std::fread(buffer, size, count, h->file);
    if (h->pos >= h->end) return 0;
    // Only whole elements are read. With size 4, count 5 and 10 bytes left, room is 2, so 8 bytes
    // are read and the position stays before the last 2. The limit also keeps n * size from
    // overflowing.
    const uint64_t room = (h->end - h->pos) / size;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, room));
    if (n == 0) return 0;
    return PackedRead(h, buffer, n * size) / size;
}

int PakGetc(PakHandle h) {
    if (!h) return EOF;
    if (h->file) return std::fgetc(h->file);
    // Unsigned, so a data byte of 0xFF comes back as 255 and is not mistaken for EOF.
    uint8_t c;
    return PackedRead(h, &c, 1) == 1 ? c : EOF;
}

char* PakGets(char* buffer, int length, PakHandle h) {
    if (!h || !buffer || length <= 0) return nullptr;
    if (h->file) return std::fgets(buffer, length, h->file);
    // Like fgets: at most length - 1 bytes, up to and including a line feed. At the entry's end the
    // result is null, exactly as from a disk file, never an extra empty line.
    int n = 0;
    while (n < length - 1) {
        uint8_t c;
        if (PackedRead(h, &c, 1) != 1) break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    // A length of 1 leaves room for the terminator alone, so it gives an empty string, not null.
    if (n == 0 && length > 1) return nullptr;
    buffer[n] = '\0';
    return buffer;
}

int PakSeek(PakHandle h, long offset, int origin) {
    if (!h) return -1;
    if (h->file) return std::fseek(h->file, offset, origin);
    int64_t base;
    switch (origin) {
        case SEEK_SET: base = static_cast<int64_t>(h->start); break;
        case SEEK_END: base = static_cast<int64_t>(h->end); break;
        // Any origin other than SEEK_SET and SEEK_END counts from the current position.
        default: base = static_cast<int64_t>(h->pos); break;
    }
    // Seeking a packed file never fails: before the entry's start means its start, and anywhere
    // past its end reads nothing (kept within 2^40 so positions and tells never overflow).
    constexpr int64_t kFar = int64_t{1} << 40;
    int64_t to;
    if (__builtin_add_overflow(base, static_cast<int64_t>(offset), &to)) to = offset < 0 ? 0 : kFar;
    // For an entry at 1000 to 1500, offset -20 from SEEK_END gives pos 1480 and a tell of 480;
    // offset +10 gives 1510, from where reads return nothing.
    to = std::clamp<int64_t>(to, static_cast<int64_t>(h->start), kFar);
    h->pos = static_cast<uint64_t>(to);
    return 0;
}

long PakTell(PakHandle h) {
    if (!h) return -1;
    if (h->file) return std::ftell(h->file);
    return static_cast<long>(h->pos - h->start);
}

// Frees the handle, which must not be used again, and gives up its share of the pack's descriptor.
// Only a disk file can report a closing error.
int PakClose(PakHandle h) {
    if (!h) return EOF;
    int result = 0;
    if (h->file) result = std::fclose(h->file);
    delete h;
    return result;
}

bool PakIsPacked(PakHandle h) { return h && !h->file; }

int PakSelectContext(int index) {
    // An index out of range changes nothing, so the return value is always the context in force.
    if (index >= 0 && index < CPakFile::kContextCount) g_context = index;
    return g_context;
}

int PakCurrentContext() { return g_context; }

bool PakReadAll(const std::string& name, std::vector<uint8_t>& out) {
    // On failure out is left empty, but an empty file also gives an empty vector and returns true,
    // so callers must go by the result.
    out.clear();
    PakHandle h = PakOpen(name, "rb");
    if (!h) return false;
    bool ok = PakSeek(h, 0, SEEK_END) == 0;
    long size = ok ? PakTell(h) : -1;
    ok = ok && size >= 0 && PakSeek(h, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<size_t>(size));
        ok = size == 0 || PakRead(out.data(), 1, out.size(), h) == out.size();
    }
    PakClose(h);
    if (!ok) out.clear();
    return ok;
}

bool CTextFile::Open(const std::string& path, const char* mode) {
    // The previous file is closed first, even if the new one then fails to open. Close nulls the
    // handle, so calling it repeatedly does no harm.
    Close();
    h_ = PakOpen(path, mode);
    return h_ != nullptr;
}

void CTextFile::Close() {
    if (h_) PakClose(h_);
    h_ = nullptr;
}

// Builds the layout ReadIndex expects. Names are written as given, so they must be lower case for
// PakOpen to find them, and since offsets take 32 bits the image must stay below 4 GiB.
std::string BuildPakImage(const std::vector<PakSource>& files, std::string_view header) {
    std::string out;
    auto put32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put32(static_cast<uint32_t>(header.size()));
    out.append(header);
    const size_t indexSlot = out.size();
    // Holds the place of the index offset, which is known only after the file bytes are appended.
    // With a 4-byte header and one 3-byte file the slot is at 8, the data at 12 to 15 and the
    // index at 15.
    put32(0);
    std::vector<PakEntry> entries;
    entries.reserve(files.size());
    for (const auto& f : files) {
        PakEntry e;
        e.start = static_cast<uint32_t>(out.size());
        out.append(f.bytes);
        e.end = static_cast<uint32_t>(out.size());
        entries.push_back(e);
    }
    const uint32_t indexAt = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[indexSlot + i] = static_cast<char>((indexAt >> (8 * i)) & 0xFF);
    put32(static_cast<uint32_t>(files.size()));
    for (size_t i = 0; i < files.size(); ++i) {
        // The stored length includes the terminating zero that ReadIndex insists on: "a.csv" is
        // written with length 6.
        put32(static_cast<uint32_t>(files[i].name.size() + 1));
        out.append(files[i].name);
        out.push_back('\0');
        put32(entries[i].start);
        put32(entries[i].end);
    }
    return out;
}
