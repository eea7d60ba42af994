/*
 * Moves fields between memory and a pak stream, a safe file writer or a byte buffer, chosen at
 * construction. Loads funnel through ReadBytes and saves through WriteBytes, which refuse to work
 * once the archive has failed or closed, so a caller can run a whole routine and test the error
 * flag at the end. Raw and the field routines add their checks on top of those two. Two maps carry
 * object identity: address to id for saving, id to declared object for the fix-up pass.
 */
#include "core/sarc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/safe_write.h"
#include "core/user_path.h"

static_assert(sizeof(float) == 4 && sizeof(double) == 8,
              "the file holds IEEE single and double values");
// Fields are copied straight from memory with no byte swap: the first id, 0x2B000000, is stored as
// 00 00 00 2B.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "values are archived in the machine's (little-endian) order");

SArc::SArc(int mode) : mode_(mode == kLoad ? kLoad : kSave) {}

SArc::SArc(int mode, const std::string& path) : mode_(mode == kLoad ? kLoad : kSave), path_(path) {
    if (IsLoading()) {
        // OpenUserFile looks in the per-user folder, then beside the working folder.
        std::FILE* f = OpenUserFile(path, "rb");
        // A file that cannot be opened sets no error here; IsOpen() is false, and the first read
        // of one or more bytes sets it.
        if (f != nullptr) in_ = PakFromStream(f);
    } else {
        // A save goes only to the per-user folder (or an absolute path), through a temporary file.
        if (UserDataFolder().empty() &&
            !std::filesystem::path(NormaliseSeparators(path)).is_absolute()) {
            std::fprintf(stderr, "Cannot save %s: no per-user data folder (HOME is not set)\n",
                         path.c_str());
            // With out_ still null, IsOpen() is false and Close() reports failure.
            return;
        }
        auto writer = std::make_unique<SafeFileWriter>();
        if (writer->Open(UserDataPath(path))) out_ = std::move(writer);
    }
}

std::unique_ptr<SArc> SArc::ForMemorySave() {
    std::unique_ptr<SArc> a(new SArc(kSave));
    a->memory_mode_ = true;
    return a;
}

std::unique_ptr<SArc> SArc::ForMemoryLoad(std::vector<uint8_t> bytes) {
    std::unique_ptr<SArc> a(new SArc(kLoad));
    a->memory_mode_ = true;
    a->memoryIn_ = std::move(bytes);
    return a;
}

SArc::~SArc() {
    Close();
    idsByObject_.clear();
    objectsById_.clear();
}

bool SArc::IsOpen() const {
    if (memory_mode_) return !closed_;
    return in_ != nullptr || out_ != nullptr;
}

void SArc::SetError(const std::string& why) {
    // Only the first error is kept and printed, since later ones usually follow from it. In-memory
    // archives print nothing; their text is read through ErrorText().
    if (!failed_) {
        error_ = why;
        if (!memory_mode_) {
            std::fprintf(stderr, "%s %s: %s\n", IsLoading() ? "Cannot load" : "Cannot save",
                         path_.c_str(), why.c_str());
        }
    }
    failed_ = true;
}

bool SArc::Close() {
    // The destructor calls Close() again, so the stored answer keeps a finished save from being
    // marked as never opened once out_ is gone.
    if (closed_) return closeResult_;
    closed_ = true;
    if (in_ != nullptr) {
        PakClose(in_);
        in_ = nullptr;
    }
    if (out_ != nullptr) {
        if (failed_) {
            out_->Abort(); // keep the old file
        } else if (!out_->Commit()) {
            SetError("the file could not be written");
        }
        out_.reset();
    } else if (!memory_mode_ && IsSaving()) {
        failed_ = true; // never opened
    }
    closeResult_ = !failed_;
    return closeResult_;
}

bool SArc::ReadBytes(void* data, size_t size) {
    if (failed_ || closed_ || !IsLoading()) {
        if (!failed_) SetError(closed_ ? "read after close" : "read from a save");
        return false;
    }
    if (size == 0) return true;
    if (memory_mode_) {
        // Subtracting cannot wrap because position_ never passes the end, whereas position_ + size
        // could. With 10 bytes, position 8 and a 4-byte field, 2 < 4 fails and the position moves
        // to 10, leaving nothing to read.
        if (memoryIn_.size() - position_ < size) {
            position_ = memoryIn_.size();
            SetError("the file ends early");
            return false;
        }
        std::memcpy(data, memoryIn_.data() + position_, size);
        position_ += size;
        return true;
    }
    if (in_ == nullptr) {
        SetError("the file is not open");
        return false;
    }
    // Fields are read through a scratch buffer so a short read leaves them as they were; large blocks
    // are read in place (the error flag still tells the caller to drop them).
    uint8_t scratch[256];
    const bool viaScratch = size <= sizeof scratch;
    const size_t got = PakRead(viaScratch ? scratch : data, 1, size, in_);
    position_ += got;
    if (got != size) {
        SetError("the file ends early");
        return false;
    }
    if (viaScratch) std::memcpy(data, scratch, size);
    return true;
}

bool SArc::WriteBytes(const void* data, size_t size) {
    if (failed_ || closed_ || !IsSaving()) {
        if (!failed_) SetError(closed_ ? "write after close" : "write to a load");
        return false;
    }
    if (size == 0) return true;
    if (memory_mode_) {
        memory_.append(static_cast<const char*>(data), size);
        position_ += size;
        return true;
    }
    if (out_ == nullptr || !out_->Write(data, size)) {
        SetError("a write failed");
        return false;
    }
    position_ += size;
    return true;
}

void SArc::Raw(void* data, size_t elementSize, size_t count) {
    // Dividing avoids the overflow it tests for. With a 64-bit size_t, 2^61 elements of 8 bytes
    // would multiply to 0 and pass as an empty block; here 8 > 7 refuses them.
    if (count != 0 && elementSize > SIZE_MAX / count) {
        SetError("block size out of range");
        return;
    }
    if (IsLoading())
        ReadBytes(data, elementSize * count);
    else
        WriteBytes(data, elementSize * count);
}

void SArc::SerializeFloats(float* values, size_t count) {
    if (IsSaving()) {
        Raw(values, sizeof(float), count);
        return;
    }
    // Room for all the elements is made before the first byte is read, so a count taken from a
    // file must be bounded before it gets here.
    std::vector<float> read(count);
    Raw(read.data(), sizeof(float), count);
    if (Failed()) return;
    for (float v : read)
        if (!CheckReal(double(v), sizeof(float))) return;
    std::copy(read.begin(), read.end(), values);
}

void SArc::SerializeBool(bool* field) {
    uint8_t byte = (*field) ? 1 : 0;
    if (IsSaving()) {
        WriteBytes(&byte, 1);
        return;
    }
    // Any nonzero byte loads as true, so a stored 2 becomes 1 at the next save.
    if (ReadBytes(&byte, 1)) *field = byte != 0;
}

void SArc::WriteInt(int32_t value) {
    if (IsSaving()) {
        WriteBytes(&value, 4);
        return;
    }
    // The value read is not compared with the argument; the read only keeps the position in step
    // with the save.
    int32_t dropped = 0;
    ReadBytes(&dropped, 4);
}

void SArc::SerializeString(std::string* text) {
    if (IsSaving()) {
        // A text the loader would refuse must not be written: the save would never load again.
        if (text->size() > size_t(kMaxStringLength)) {
            SetError("text of " + std::to_string(text->size()) + " bytes is longer than " +
                     std::to_string(kMaxStringLength));
            return;
        }
        int32_t n = int32_t(text->size());
        if (WriteBytes(&n, 4)) WriteBytes(text->data(), text->size());
        return;
    }
    int32_t n = 0;
    if (!ReadBytes(&n, 4)) return;
    if (n < 0 || n > kMaxStringLength) {
        SetError("text length " + std::to_string(n) + " out of range");
        return;
    }
    // The longest accepted text, 1039 bytes, puts its terminator in the last element,
    // buffer[1039].
    char buffer[kMaxStringLength + 1];
    if (!ReadBytes(buffer, size_t(n))) return;
    buffer[n] = '\0';
    text->assign(buffer); // a stored zero byte ends the text early
}

bool SArc::CheckReal(double value, size_t width) {
    // The bounds are 2^31 and 2^63, both exclusive: a float of 2147483648 is refused, and so is
    // -2147483648 although an int could hold it.
    const double limit = width == 4 ? 2147483648.0 : 9223372036854775808.0;
    if (std::isfinite(value) && value < limit && value > -limit) return true;
    SetError("a number field holds " + std::to_string(value));
    return false;
}

size_t SArc::Remaining() const {
    if (memory_mode_ && IsLoading()) return memoryIn_.size() - position_;
    return SIZE_MAX;
}

bool SArc::CheckRange(double value, double lo, double hi, const char* what) {
    // Written as a test for being inside, so a NaN, which fails both comparisons, is refused. A
    // value of 12 for "level" within 0..10 gives "level 12 outside 0..10".
    if (!IsLoading() || (value >= lo && value <= hi)) return true;
    if (!Failed()) {
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "%s %.9g outside %.9g..%.9g", what, value, lo, hi);
        SetError(buffer);
    }
    return false;
}

bool SArc::CheckCount(int32_t count, int32_t maxCount) {
    if (count >= 0 && count <= maxCount) return true;
    SetError("count " + std::to_string(count) + " outside 0.." + std::to_string(maxCount));
    return false;
}

int32_t SArc::SerializeCount(int32_t* count, int32_t maxCount) {
    if (IsSaving()) {
        // A bad count is refused on saving too: nothing is written and 0 is returned, so a loop
        // bounded by the result writes no elements. The caller's own count stays unchanged.
        if (!CheckCount(*count, maxCount)) return 0;
        WriteBytes(count, 4);
        return *count;
    }
    int32_t n = 0;
    if (!ReadBytes(&n, 4) || !CheckCount(n, maxCount)) {
        *count = 0;
        return 0;
    }
    *count = n;
    return n;
}

// An object is known by its address alone, so it must stay alive and in place until the save ends;
// another object reusing the address would get the same id. The first new object gets 0x2B000000,
// the second 0x2B000001.
int32_t SArc::IdOfAddress(const void* key) {
    if (key == nullptr) return 0;
    auto it = idsByObject_.find(key);
    if (it != idsByObject_.end()) return it->second;
    const int32_t id = nextId_++;
    idsByObject_.emplace(key, id);
    return id;
}

// emplace does nothing for an id already present, which is what keeps the first object declared
// under it.
void SArc::MapDeclared(int32_t id, const Declared& d) { objectsById_.emplace(id, d); }

const SArc::Declared* SArc::FindDeclared(int32_t id) const {
    auto it = objectsById_.find(id);
    return it == objectsById_.end() ? nullptr : &it->second;
}

// ResolveId comes here when the id was declared but neither its types nor a pointer conversion
// match the class asked for.
void SArc::NoteBadReference(int32_t id) {
    char text[96];
    std::snprintf(text, sizeof text, "reference 0x%08X names an object of another class",
                  unsigned(id));
    SetError(text);
}
