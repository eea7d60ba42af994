#pragma once
// SArc: the one archive through which a whole game is saved and loaded.
//
// Each class has ONE serialize routine that calls the archive for each field in a fixed order; the
// archive writes the field or reads it back according to its mode, so the same routine serves both
// directions and the file is simply the fields in call order (little-endian, no padding, no header).
//
//   void Town::Serialize(SArc& ar) {
//       ar.SerializeSelf(this);            // objects others point at declare their id
//       ar.Serialize4(&level);
//       ar.SerializeString(&name);
//       ar.SerializePointer(&owner);       // a pointer field: written as an id
//   }
//   void Town::SerializeReferences(SArc& ar) { ar.SerializePointer(&owner); }
//
// Ids are handed out in the order objects are first met (by their own SerializeSelf or by a pointer
// to them), starting at 0x2B000000; null is 0. Loading takes two passes: the first reads everything,
// leaving each pointer field holding its raw id; then the caller calls SetFixUp(true) and runs the
// reference routines, where SerializePointer turns each id into the object that declared it.
//
// A file is never trusted: a short read, a failed write, a text length out of range, a count
// beyond its limit, a float that is not finite or too large for an int of its width (alone or in a
// vector or matrix) or a value play never gives (CheckRange) sets the error flag (Failed()); unread
// values keep the callers' defaults. Callers check Failed() after a load and keep their old state
// when it is set. A reference resolves only to an object of the pointer's class (or a class derived
// from it); anything else resolves to null and sets the error flag.
//
// Saving writes to a temporary file that replaces the old one only at Close() when every write
// succeeded, so a failed save never destroys the previous one.

#include <cstddef>
#include <cstdint>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "core/pak_file.h"

class SafeFileWriter;

class SArc {
public:
    static constexpr int32_t kFirstId = 0x2B000000;
    // The layout version of the game's files: what a save writes and what a load assumes until the
    // file's header says otherwise. Each archive keeps its own (reading one file's header never
    // changes how another archive writes).
    static constexpr int32_t kCurrentVersion = 105;
    // The longest text a load accepts (the loader's fixed buffer held 1039 bytes and a terminator).
    static constexpr int32_t kMaxStringLength = 1039;

    enum Mode : uint8_t { kSave = 0, kLoad = 1 };

    // mode 1 (kLoad) reads the file, mode 0 (kSave) writes it. The path is a per-user name
    // (UserDataPath); an absolute path is used as it stands. Loading falls back to the name relative to
    // the working folder; saving never does. Test IsOpen() before serializing.
    SArc(int mode, const std::string& path);
    // In-memory archives: a save that collects its bytes (Bytes()), and a load from given bytes.
    // Used by round-trip tests and by anything that needs a snapshot of an object's saved form.
    static std::unique_ptr<SArc> ForMemorySave();
    static std::unique_ptr<SArc> ForMemoryLoad(std::vector<uint8_t> bytes);

    // Closes the stream. A save that was not closed explicitly is committed here when it has no error.
    virtual ~SArc();
    SArc(const SArc&) = delete;
    SArc& operator=(const SArc&) = delete;

    bool IsOpen() const;
    bool IsLoading() const { return mode_ == kLoad; }
    bool IsSaving() const { return mode_ == kSave; }
    int Mode() const { return mode_; }

    // The error flag: set by any short read or failed write, bad text length, impossible count or
    // mistyped reference. Once set it stays set.
    bool Failed() const { return failed_; }
    const std::string& ErrorText() const { return error_; }
    void SetError(const std::string& why);

    int32_t FileVersion() const { return fileVersion_; }
    void SetFileVersion(int32_t version) { fileVersion_ = version; }

    // Bytes left to read: exact for in-memory loads, unbounded (SIZE_MAX) for file loads and saves.
    // A reader checks it before allocating room for a count the file gives.
    size_t Remaining() const;

    // For the reference pass after a load.
    void SetFixUp(bool on) { fixUp_ = on; }
    bool FixUp() const { return fixUp_; }

    // Ends the archive. Save: flushes and replaces the old file when nothing failed; true on success.
    // Load: closes the stream; true when nothing failed. Further calls do nothing and repeat the answer.
    bool Close();

    // Bytes collected by an in-memory save (empty for other archives).
    const std::string& Bytes() const { return memory_; }
    // Bytes consumed so far by a load, or written so far by a save.
    size_t Position() const { return position_; }

    // --- Fields -------------------------------------------------------------------------------------
    void Raw(void* data, size_t elementSize, size_t count);

    template <class T>
    void Serialize1(T* field) {
        static_assert(!std::is_same_v<std::remove_cv_t<T>, bool>, "bools go through SerializeBool");
        Fixed<1>(field);
    }
    void SerializeBool(bool* field);
    template <class T>
    void Serialize4(T* field) {
        Fixed<4>(field);
    } // int, unsigned, enum, float
    template <class T>
    void Serialize8(T* field) {
        Fixed<8>(field);
    } // double, 64-bit int
    template <class T>
    void Serialize12(T* field) {
        FixedFloats<12>(field);
    } // three floats
    template <class T>
    void Serialize16(T* field) {
        if constexpr (kFloatsOnly<T>)
            FixedFloats<16>(field);
        else
            Fixed<16>(field);
    } // four 32-bit values
    template <class T>
    void Serialize64(T* field) {
        FixedFloats<64>(field);
    } // a 4x4 float matrix

    // Floats in a row (an array, or a record of nothing but floats): each one loaded is checked as
    // a single float field is; on a bad one the error flag is set and none of them changes.
    void SerializeFloats(float* values, size_t count);

    // A fixed value: save writes it, load reads 4 bytes and drops them.
    void WriteInt(int32_t value);

    // i32 length then the bytes, no terminator. A loaded text ends at its first zero byte (the rest of
    // its bytes are still consumed). A stored length below 0 or above kMaxStringLength sets the error
    // flag and leaves the text unchanged. Saving a text longer than kMaxStringLength writes nothing
    // and sets the error flag, so the save reports failure instead of writing what cannot load.
    void SerializeString(std::string* text);
    // The same for strings with another allocator (PoolString).
    template <class Alloc>
    void SerializeString(std::basic_string<char, std::char_traits<char>, Alloc>* text) {
        std::string plain(text->data(), text->size());
        SerializeString(&plain);
        if (IsLoading()) text->assign(plain.data(), plain.size());
    }

    // A count that a load checks against 0..maxCount before anyone sizes a container by it; on a bad
    // value the error flag is set and the count becomes 0. Returns the (checked) count.
    int32_t SerializeCount(int32_t* count, int32_t maxCount);
    // The same check for a count read some other way (by Serialize4): false and the error flag when
    // count is outside 0..maxCount.
    bool CheckCount(int32_t count, int32_t maxCount);

    // A loaded value a game can hold only within lo..hi (a level, a size, a day count): false and
    // the error flag, naming the field, when it lies outside. Saving checks nothing.
    bool CheckRange(double value, double lo, double hi, const char* what);
    // The bound of the counts no game reaches: days, people, workers, sites. Sums of a few hundred
    // such values still fit an int.
    static constexpr int32_t kMaxGameCount = 10000000;

    // --- Object ids ---------------------------------------------------------------------------------
    // Declares the object: save writes its id, load reads an id and enters it for this object. Call it
    // with the object's most derived class where one routine serves several classes, or with the class
    // that pointers to it use.
    template <class T>
    void SerializeSelf(T* object);

    // A pointer field. Fix-up pass: turns the id held in the field into the object (null when unknown
    // or of another class) and reads nothing. Otherwise: load leaves the raw id in the field, save
    // writes the id of the object pointed at.
    template <class T>
    void SerializePointer(T** field);

    // The id of an object while saving (null gives 0; new objects get the next id).
    template <class T>
    int32_t IdOf(const T* object) {
        return IdOfAddress(ObjectKey(object));
    }
    // The object of an id while loading, checked against the class T; null when unknown or mistyped.
    template <class T>
    T* ResolveId(int32_t id);
    // Enters id -> object (an id already entered keeps its first object).
    template <class T>
    void MapId(int32_t id, T* object);

    int32_t NextId() const { return nextId_; }

private:
    SArc(int mode);
    template <size_t N, class T>
    void Fixed(T* field) {
        static_assert(sizeof(T) == N, "field width does not match the call");
        static_assert(std::is_trivially_copyable_v<T>,
                      "only plain values are archived byte by byte");
        if constexpr (std::is_floating_point_v<T>) {
            if (IsLoading()) {
                T value{};
                Raw(&value, N, 1);
                if (!Failed() && CheckReal(double(value), sizeof(T))) *field = value;
                return;
            }
        }
        Raw(field, N, 1);
    }
    // Three floats, four, a matrix: every element is checked as a single float field is, and the
    // field changes only when all of them pass.
    template <size_t N, class T>
    void FixedFloats(T* field) {
        static_assert(sizeof(T) == N && N % 4 == 0, "field width does not match the call");
        static_assert(std::is_trivially_copyable_v<T>,
                      "only plain values are archived byte by byte");
        float values[N / 4];
        std::memcpy(values, field, N);
        SerializeFloats(values, N / 4);
        if (IsLoading() && !Failed()) std::memcpy(field, values, N);
    }
    template <class T>
    static constexpr bool kFloatsOnly =
        std::is_same_v<std::remove_all_extents_t<T>, float> ||
        std::is_same_v<T, std::array<float, sizeof(T) / sizeof(float)>>;
    // A loaded real must be finite and convertible to an int of its width (the passes truncate
    // them); anything else sets the error flag.
    bool CheckReal(double value, size_t width);
    template <class T>
    static const void* ObjectKey(const T* object) {
        if (object == nullptr) return nullptr;
        if constexpr (std::is_polymorphic_v<T>)
            return dynamic_cast<const void*>(object);
        else
            return object;
    }

    struct Declared {
        void* address = nullptr; // as declared (static type)
        const std::type_info* declaredType = nullptr;
        void* mostDerived = nullptr; // most derived object, for polymorphic classes
        const std::type_info* dynamicType = nullptr;
        void (*throwAs)(void*) = nullptr; // throws the declared pointer (see ResolveId)
    };
    template <class T>
    static void ThrowAs(void* p) {
        throw static_cast<T*>(p);
    }

    int32_t IdOfAddress(const void* key);
    bool ReadBytes(void* data, size_t size);
    bool WriteBytes(const void* data, size_t size);
    void MapDeclared(int32_t id, const Declared& d);
    const Declared* FindDeclared(int32_t id) const;
    void NoteBadReference(int32_t id);

    uint8_t mode_ = kSave;
    bool fixUp_ = false;
    int32_t fileVersion_ = kCurrentVersion;
    int32_t nextId_ = kFirstId;
    std::map<const void*, int32_t> idsByObject_;
    std::map<int32_t, Declared> objectsById_;

    PakHandle in_ = nullptr;              // file load
    std::unique_ptr<SafeFileWriter> out_; // file save
    bool memory_mode_ = false;
    std::string memory_;            // memory save
    std::vector<uint8_t> memoryIn_; // memory load
    size_t position_ = 0;
    bool failed_ = false;
    bool closed_ = false;
    bool closeResult_ = false;
    std::string error_;
    std::string path_;
};

// --- Template bodies ------------------------------------------------------------------------------

template <class T>
void SArc::SerializeSelf(T* object) {
    if (IsSaving()) {
        int32_t id = IdOf(object);
        WriteBytes(&id, 4);
        return;
    }
    int32_t id = 0;
    if (!ReadBytes(&id, 4)) return;
    MapId(id, object);
}

template <class T>
void SArc::MapId(int32_t id, T* object) {
    if (object == nullptr || id == 0) return;
    Declared d;
    d.address = const_cast<void*>(static_cast<const void*>(object));
    d.declaredType = &typeid(T);
    if constexpr (std::is_polymorphic_v<T>) {
        d.mostDerived = const_cast<void*>(dynamic_cast<const void*>(object));
        d.dynamicType = &typeid(*object);
    }
    d.throwAs = &ThrowAs<std::remove_cv_t<T>>;
    MapDeclared(id, d);
}

template <class T>
T* SArc::ResolveId(int32_t id) {
    if (id == 0) return nullptr;
    const Declared* d = FindDeclared(id);
    if (d == nullptr) return nullptr;
    if (*d->declaredType == typeid(T)) return static_cast<T*>(d->address);
    if (d->dynamicType != nullptr && *d->dynamicType == typeid(T))
        return static_cast<T*>(d->mostDerived);
    // Declared as a class derived from T: let the language's own pointer conversion decide (a thrown
    // Derived* is caught by a handler for a public, unambiguous Base*). It never leaves this function.
    try {
        d->throwAs(d->address);
    } catch (T* converted) {
        return converted;
    } catch (...) {}
    NoteBadReference(id);
    return nullptr;
}

template <class T>
void SArc::SerializePointer(T** field) {
    if (fixUp_) {
        uintptr_t raw = reinterpret_cast<uintptr_t>(*field);
        if (raw > 0xFFFFFFFFu) {
            // Holds an address, not an id: the first pass never read this field.
            SetError("a pointer field was resolved without being loaded");
            *field = nullptr;
            return;
        }
        *field = ResolveId<T>(static_cast<int32_t>(static_cast<uint32_t>(raw)));
        return;
    }
    if (IsSaving()) {
        int32_t id = IdOf(*field);
        WriteBytes(&id, 4);
        return;
    }
    int32_t id = 0;
    if (!ReadBytes(&id, 4)) {
        *field = nullptr;
        return;
    }
    *field = reinterpret_cast<T*>(static_cast<uintptr_t>(static_cast<uint32_t>(id)));
}
