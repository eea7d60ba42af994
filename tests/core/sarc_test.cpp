/*
 * Checks the archive that saves and loads object graphs, in memory and in files. One Serialize
 * method per class works in both directions, so the order of its calls is the file format. Objects
 * and pointers are written as ids, handed out in the order they are first met. Loading takes two
 * passes: the first reads the fields and notes which object declares which id, and the second,
 * after SetFixUp(true), turns the ids read for pointers into addresses. Errors stay in the archive
 * until Failed or Close reports them.
 */
#include "core/sarc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core_test_util.h"

namespace {

// A small object graph of the shape every saved class has: an id of its own, plain fields, a text and
// pointer fields resolved in the reference pass.
struct Node {
    int32_t value = 0;
    bool flag = false;
    std::string name;
    Node* next = nullptr;
    Node* other = nullptr;

    // SerializeSelf comes first, so every object's bytes begin with its id. Moving a call changes
    // the layout for saving and loading alike, and the offsets used by the tests below with it.
    void Serialize(SArc& ar) {
        ar.SerializeSelf(this);
        ar.Serialize4(&value);
        ar.SerializeBool(&flag);
        ar.SerializeString(&name);
        ar.SerializePointer(&next);
        ar.SerializePointer(&other);
    }
    // Run only after the first pass has gone over all objects. It must name the same pointer
    // fields as Serialize; it reads no further bytes, as the data is used up by then.
    void SerializeReferences(SArc& ar) {
        ar.SerializePointer(&next);
        ar.SerializePointer(&other);
    }
};

std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> v;
    for (int b : list) v.push_back(uint8_t(b));
    return v;
}

std::vector<uint8_t> ToVector(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A(7, "ab") -> B, A.other null; B(-2, "") -> A, B.other -> B. A's flag comes from a non-zero int.
struct Graph {
    // The pointers refer to these members themselves, so a copied Graph would still point into the
    // one it was copied from. Pass it by reference.
    Node a, b;
    Graph() {
        int nonZero = 2;
        a.value = 7;
        a.flag = nonZero;
        a.name = "ab";
        a.next = &b;
        b.value = -2;
        b.next = &a;
        b.other = &b;
    }
};

// A takes offsets 0 to 22 and B 23 to 43. Other tests rely on these places: 8 is A's flag, 15 the
// low byte of A.next, and 27 to 30 hold B's value.
const std::vector<uint8_t> kGraphBytes = Bytes({
    0x00, 0x00, 0x00, 0x2B,           // A declares itself: first id
    0x07, 0x00, 0x00, 0x00,           // value 7
    0x01,                             // flag (from 2) stored as 1
    0x02, 0x00, 0x00, 0x00, 'a', 'b', // "ab"
    0x01, 0x00, 0x00, 0x2B,           // next -> B, met first here: second id
    0x00, 0x00, 0x00, 0x00,           // other: null
    0x01, 0x00, 0x00, 0x2B,           // B declares itself with the id it already has
    0xFE, 0xFF, 0xFF, 0xFF,           // value -2
    0x00,                             // flag false
    0x00, 0x00, 0x00, 0x00,           // ""
    0x00, 0x00, 0x00, 0x2B,           // next -> A
    0x01, 0x00, 0x00, 0x2B,           // other -> B itself
});

std::vector<uint8_t> SaveGraph(Graph& g) {
    auto ar = SArc::ForMemorySave();
    g.a.Serialize(*ar);
    g.b.Serialize(*ar);
    EXPECT_FALSE(ar->Failed());
    return ToVector(ar->Bytes());
}

// Runs both load passes; returns the archive's verdict.
bool LoadGraph(const std::vector<uint8_t>& bytes, Node& a, Node& b) {
    auto ar = SArc::ForMemoryLoad(bytes);
    a.Serialize(*ar);
    b.Serialize(*ar);
    // Fix-up must wait until both objects are read: A.next names B's id at offset 15, but B
    // declares it only at 23.
    ar->SetFixUp(true);
    a.SerializeReferences(*ar);
    b.SerializeReferences(*ar);
    return !ar->Failed();
}

TEST(SArc, SavesGraphByteExactWithIdsInFirstMetOrder) {
    Graph g;
    EXPECT_EQ(SaveGraph(g), kGraphBytes);
}

TEST(SArc, RoundTripRebuildsPointersAndSavesSameBytesAgain) {
    Node a, b;
    ASSERT_TRUE(LoadGraph(kGraphBytes, a, b));
    EXPECT_EQ(a.value, 7);
    EXPECT_TRUE(a.flag);
    EXPECT_EQ(a.name, "ab");
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(a.other, nullptr);
    EXPECT_EQ(b.value, -2);
    EXPECT_EQ(b.next, &a);
    EXPECT_EQ(b.other, &b);

    // A new archive hands out ids afresh in the order objects are met, so equal bytes show that
    // the pointers were rebuilt correctly, whatever addresses a and b have.
    auto again = SArc::ForMemorySave();
    a.Serialize(*again);
    b.Serialize(*again);
    EXPECT_EQ(ToVector(again->Bytes()), kGraphBytes);
}

TEST(SArc, AnyNonZeroBoolByteLoadsTrue) {
    std::vector<uint8_t> bytes = kGraphBytes;
    bytes[8] = 0x7F;
    Node a, b;
    ASSERT_TRUE(LoadGraph(bytes, a, b));
    EXPECT_TRUE(a.flag);
}

TEST(SArc, EveryTruncationFailsWithoutCrashOrGarbage) {
    for (size_t cut = 0; cut < kGraphBytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> bytes(kGraphBytes.begin(), kGraphBytes.begin() + long(cut));
        Node a, b;
        b.value = 1234; // a field the cut file cannot reach keeps its value
        EXPECT_FALSE(LoadGraph(bytes, a, b));
        // B's value ends at offset 30, so every cut below 31 leaves it incomplete. A partly
        // present field must not be stored in part.
        if (cut < 27 + 4) {
            EXPECT_EQ(b.value, 1234);
        }
        // Pointers never end up holding an unresolved id.
        for (Node* p : {a.next, a.other, b.next, b.other})
            EXPECT_TRUE(p == nullptr || p == &a || p == &b);
    }
}

// An id without an owner gives null and is no error, unlike an id whose object has the wrong
// class, which sets the error flag.
TEST(SArc, UndeclaredIdResolvesToNull) {
    std::vector<uint8_t> bytes = kGraphBytes;
    bytes[15] = 0x55; // A.next names an id nobody declared
    Node a, b;
    EXPECT_TRUE(LoadGraph(bytes, a, b));
    EXPECT_EQ(a.next, nullptr);
}

// Both objects declare 0x2B000005. The first keeps the id, and id 0 stands for null.
TEST(SArc, LoadingTwoPassesMapsFirstDeclarationOfAnId) {
    auto ar = SArc::ForMemoryLoad(Bytes({0x05, 0, 0, 0x2B, 0x05, 0, 0, 0x2B}));
    Node first, second;
    ar->SerializeSelf(&first);
    ar->SerializeSelf(&second);
    EXPECT_EQ(ar->ResolveId<Node>(0x2B000005), &first);
    EXPECT_EQ(ar->ResolveId<Node>(0), nullptr);
}

// --- Class checks of references ------------------------------------------------------------------

struct Other {
    int32_t x = 0;
};
struct Base {
    virtual ~Base() = default;
    int32_t b = 0;
};
struct Derived : Base {
    int32_t d = 0;
};
struct Unrelated {
    virtual ~Unrelated() = default;
};

TEST(SArc, ForgedReferenceOfAnotherClassResolvesToNullAndFlagsError) {
    // The file declares an Other with id 0x2B000000, and a Node pointer names that id.
    auto ar = SArc::ForMemoryLoad(Bytes({0x00, 0, 0, 0x2B, 0x00, 0, 0, 0x2B}));
    Other o;
    Node* field = nullptr;
    ar->SerializeSelf(&o);
    // This call only reads the id from the file. The same call after SetFixUp(true) looks it up,
    // finds an Other where a Node is wanted, gives null and sets the error.
    ar->SerializePointer(&field);
    ar->SetFixUp(true);
    ar->SerializePointer(&field);
    EXPECT_EQ(field, nullptr);
    EXPECT_TRUE(ar->Failed());
}

// What counts is the object's real class, not the type it was declared with: a Derived declared
// through Base* still resolves for a Derived pointer, while a plain Base does not and sets the
// error.
TEST(SArc, ReferencesResolveAcrossPublicBaseAndDerivedClasses) {
    Derived d;
    Base plain;
    struct Case {
        const char* what;
        bool declareAsBase; // SerializeSelf called with Base*
        bool objectIsDerived;
        bool pointerIsDerived;
        bool resolves;
    } cases[] = {
        {"declared Derived, Base pointer", false, true, false, true},
        {"declared Base (really Derived), Derived pointer", true, true, true, true},
        {"declared Base (really Derived), Base pointer", true, true, false, true},
        {"declared Base (really Base), Derived pointer", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto ar = SArc::ForMemoryLoad(Bytes({0x00, 0, 0, 0x2B}));
        if (c.declareAsBase)
            ar->SerializeSelf(c.objectIsDerived ? static_cast<Base*>(&d) : &plain);
        else
            ar->SerializeSelf(&d);
        Base* expected = c.objectIsDerived ? static_cast<Base*>(&d) : &plain;
        if (c.pointerIsDerived) {
            Derived* got = ar->ResolveId<Derived>(SArc::kFirstId);
            EXPECT_EQ(got, c.resolves ? &d : nullptr);
        } else {
            EXPECT_EQ(ar->ResolveId<Base>(SArc::kFirstId), c.resolves ? expected : nullptr);
        }
        // Must be checked before the next lookup, since asking for an unrelated class sets the
        // error flag as well.
        EXPECT_EQ(ar->Failed(), !c.resolves);
        EXPECT_EQ(ar->ResolveId<Unrelated>(SArc::kFirstId), nullptr);
    }
}

// The id belongs to the object and not to the pointer's type. Null gets 0 and uses up no id, so
// after three calls NextId has moved on by one.
TEST(SArc, SameObjectThroughBaseAndDerivedPointersGetsOneId) {
    Derived d;
    Base* asBase = &d;
    auto ar = SArc::ForMemorySave();
    EXPECT_EQ(ar->IdOf(asBase), ar->IdOf(&d));
    EXPECT_EQ(ar->IdOf(static_cast<Base*>(nullptr)), 0);
    EXPECT_EQ(ar->NextId(), SArc::kFirstId + 1);
}

// --- Texts, fixed values and counts ----------------------------------------------------------------

// A text and the int saved after it, loaded back from saved bytes.
struct LoadedText {
    std::string text;
    int32_t after = 0;
    bool failed = false;
};
// The int behind the text shows whether the right number of bytes was consumed: if not, it would
// be read from the wrong place.
LoadedText LoadTextThenInt(const std::string& bytes) {
    auto load = SArc::ForMemoryLoad(ToVector(bytes));
    LoadedText out;
    load->SerializeString(&out.text);
    load->Serialize4(&out.after);
    out.failed = load->Failed();
    return out;
}

TEST(SArc, TextWithZeroByteLoadsUpToItButConsumesAllItsBytes) {
    auto save = SArc::ForMemorySave();
    // The explicit length keeps the zero byte and "cd" in the text. All 5 bytes are saved, but the
    // loaded text ends at the zero, as "ab".
    std::string text("ab\0cd", 5);
    int32_t after = 99;
    save->SerializeString(&text);
    save->Serialize4(&after);
    EXPECT_EQ(save->Bytes().size(), 4u + 5u + 4u);

    const LoadedText loaded = LoadTextThenInt(save->Bytes());
    EXPECT_FALSE(loaded.failed);
    EXPECT_EQ(loaded.text, "ab");
    EXPECT_EQ(loaded.after, 99);
}

TEST(SArc, TextLengthsOutsideTheBufferAreRejected) {
    struct Case {
        int32_t length;
        bool ok;
    } cases[] = {{0, true},
                 {SArc::kMaxStringLength, true},
                 {SArc::kMaxStringLength + 1, false},
                 {-1, false},
                 {INT32_MIN, false},
                 {INT32_MAX, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &c.length, 4);
        // One character over the limit is really present in the data, so that case fails for its
        // length and not for missing bytes. The min keeps INT32_MAX from asking for a buffer of 2
        // GB.
        if (c.length > 0)
            bytes.resize(4 + size_t(std::min(c.length, SArc::kMaxStringLength + 1)), 'x');
        auto ar = SArc::ForMemoryLoad(bytes);
        std::string text = "kept";
        ar->SerializeString(&text);
        EXPECT_EQ(ar->Failed(), !c.ok);
        if (c.ok)
            EXPECT_EQ(text.size(), size_t(c.length));
        else
            EXPECT_EQ(text, "kept");
    }
}

// Whatever a save writes must load again: a text the loader refuses fails the save instead.
TEST(SArc, SaveRefusesTextsTheLoadWouldRefuse) {
    for (const size_t length : {size_t(0), size_t(SArc::kMaxStringLength),
                                size_t(SArc::kMaxStringLength) + 1, size_t(5000)}) {
        SCOPED_TRACE(length);
        const bool fits = length <= size_t(SArc::kMaxStringLength);
        auto save = SArc::ForMemorySave();
        std::string text(length, 'q');
        int32_t after = 7;
        save->SerializeString(&text);
        save->Serialize4(&after);
        // The error is raised while saving, so the caller learns of it before relying on a file
        // that could not be loaded again. Close then reports false as well.
        EXPECT_EQ(save->Failed(), !fits);
        if (!fits) {
            EXPECT_FALSE(save->Close());
            continue;
        }
        const LoadedText loaded = LoadTextThenInt(save->Bytes());
        EXPECT_FALSE(loaded.failed);
        EXPECT_EQ(loaded.text, text);
        EXPECT_EQ(loaded.after, 7);
    }
}

// Loading reads past the four stored bytes without comparing them to the 15 passed in; the 0x2A
// behind them must come next.
TEST(SArc, WriteIntSavesTheValueAndLoadDropsAnyFourBytes) {
    auto save = SArc::ForMemorySave();
    save->WriteInt(15);
    EXPECT_EQ(ToVector(save->Bytes()), Bytes({15, 0, 0, 0}));

    auto load = SArc::ForMemoryLoad(Bytes({0xDE, 0xAD, 0xBE, 0xEF, 0x2A}));
    load->WriteInt(15);
    uint8_t next = 0;
    load->Serialize1(&next);
    EXPECT_EQ(next, 0x2A);
    EXPECT_FALSE(load->Failed());
}

TEST(SArc, FixedWidthFieldsRoundTrip) {
    double d = -1.25;
    int64_t big = -5000000000LL;
    float v3[3] = {1, 2, 3};
    int32_t v4[4] = {1, -1, 2, -2};
    float m[16];
    for (int i = 0; i < 16; ++i) m[i] = float(i) * 0.5f;
    auto save = SArc::ForMemorySave();
    save->Serialize8(&d);
    save->Serialize8(&big);
    save->Serialize12(&v3);
    save->Serialize16(&v4);
    save->Serialize64(&m);
    EXPECT_EQ(save->Bytes().size(), 8u + 8 + 12 + 16 + 64);

    double d2 = 0;
    int64_t big2 = 0;
    float v32[3] = {};
    int32_t v42[4] = {};
    float m2[16] = {};
    auto load = SArc::ForMemoryLoad(ToVector(save->Bytes()));
    load->Serialize8(&d2);
    load->Serialize8(&big2);
    load->Serialize12(&v32);
    load->Serialize16(&v42);
    load->Serialize64(&m2);
    EXPECT_FALSE(load->Failed());
    EXPECT_EQ(d2, d);
    EXPECT_EQ(big2, big);
    EXPECT_EQ(std::memcmp(v32, v3, sizeof v3), 0);
    EXPECT_EQ(std::memcmp(v42, v4, sizeof v4), 0);
    EXPECT_EQ(std::memcmp(m2, m, sizeof m), 0);
}

// The limit itself is allowed: 100 passes and 101 does not. A refused count becomes 0, both
// returned and stored, so a loop over it does nothing; a refused text, in contrast, keeps its old
// value.
TEST(SArc, CountsOutsideTheirLimitAreRejected) {
    struct Case {
        int32_t stored;
        int32_t expected;
        bool ok;
    } cases[] = {
        {0, 0, true}, {100, 100, true}, {101, 0, false}, {-1, 0, false}, {INT32_MAX, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &c.stored, 4);
        auto ar = SArc::ForMemoryLoad(bytes);
        int32_t count = 55;
        EXPECT_EQ(ar->SerializeCount(&count, 100), c.expected);
        EXPECT_EQ(count, c.expected);
        EXPECT_EQ(ar->Failed(), !c.ok);
    }
}

// --- Files ----------------------------------------------------------------------------------------

TEST(SArcFile, SavesIntoThePerUserFolderAndLoadsBack) {
    coretest::UserFolderScope user;
    {
        Graph g;
        // The backslash works as a folder separator: the file appears as Game1.sav in the folder
        // Save, which the archive creates, and the load below finds it under a forward slash.
        SArc ar(SArc::kSave, "Save\\Game1.sav");
        ASSERT_TRUE(ar.IsOpen());
        g.a.Serialize(ar);
        g.b.Serialize(ar);
        EXPECT_TRUE(ar.Close());
    }
    const auto path = user.Folder() / "Save" / "Game1.sav";
    EXPECT_EQ(coretest::ReadWholeFile(path), std::string(kGraphBytes.begin(), kGraphBytes.end()));

    SArc ar(SArc::kLoad, "Save/Game1.sav");
    ASSERT_TRUE(ar.IsOpen());
    Node a, b;
    a.Serialize(ar);
    b.Serialize(ar);
    ar.SetFixUp(true);
    a.SerializeReferences(ar);
    b.SerializeReferences(ar);
    EXPECT_TRUE(ar.Close());
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(b.other, &b);
}

TEST(SArcFile, MissingFileLeavesTheStreamClosed) {
    coretest::UserFolderScope user;
    SArc ar(SArc::kLoad, "Save/NoSuchGame.sav");
    EXPECT_FALSE(ar.IsOpen());
}

// The file opens although it is too short; the lack shows only when 4 bytes are wanted and 2 are
// there. The variable keeps its 42, and Close still reports the failure.
TEST(SArcFile, ShortFileOnDiskSetsTheErrorFlag) {
    coretest::UserFolderScope user;
    std::filesystem::create_directories(user.Folder());
    coretest::WriteWholeFile(user.Folder() / "short.sav", std::string("\x07\x00", 2));
    SArc ar(SArc::kLoad, "short.sav");
    ASSERT_TRUE(ar.IsOpen());
    int32_t v = 42;
    ar.Serialize4(&v);
    EXPECT_TRUE(ar.Failed());
    EXPECT_EQ(v, 42);
    EXPECT_FALSE(ar.Close());
}

TEST(SArcFile, FailedSaveKeepsTheOldFile) {
    coretest::UserFolderScope user;
    std::filesystem::create_directories(user.Folder());
    const auto path = user.Folder() / "Game2.sav";
    coretest::WriteWholeFile(path, "old save");
    {
        SArc ar(SArc::kSave, "Game2.sav");
        ASSERT_TRUE(ar.IsOpen());
        std::string longText(size_t(1) << 10, 'x');
        ar.SerializeString(&longText);
        // A caller can fail a save for reasons of its own. Close then returns false and the
        // earlier file stays as it was, even though data had already been serialized.
        ar.SetError("the caller gave up half-way");
        EXPECT_FALSE(ar.Close());
    }
    EXPECT_EQ(coretest::ReadWholeFile(path), "old save");
    // No temporary is left behind.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(user.Folder()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(SArcFile, UnwritableFolderMeansNoStream) {
    coretest::TempFolder temp;
    // A plain file stands where the path needs a folder, so the target cannot be created. Close on
    // an archive that never opened returns false and not success.
    coretest::WriteWholeFile(temp.Path() / "plainfile", "x");
    SArc ar(SArc::kSave, (temp.Path() / "plainfile" / "Game.sav").string());
    EXPECT_FALSE(ar.IsOpen());
    EXPECT_FALSE(ar.Close());
}

} // namespace
