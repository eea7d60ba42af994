/*
 * Exercises the pack reader through its public calls: opening by name, reading, seeking, closing
 * and refusing damaged packs. The first fixture gives each test a small pack and a loc folder
 * below a temporary folder; a name is tried in loc before the pack's index, and the handle
 * returned serves either source through the same functions. Tests that need another pack swap it
 * in, which replaces the index for later opens. The second fixture changes the working folder,
 * because OpenMainPak looks for main.pak there first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>

#include "core/pak_file.h"
#include "pak_fixture.h"

using namespace pak_test;

namespace {

class PakFile : public PakFixture {
protected:
    void SetUp() override {
        PakFixture::SetUp();
        // both.txt stands in the pack and in loc with different bytes, so the text read shows
        // which source served it.
        UsePack({{"both.txt", "from the pack\n"},
                 {"clouds/ds.bmp", "CLOUDS"},
                 {"lines.txt", "one\ntwo\nthree\n"},
                 {"ten.bin", "0123456789"},
                 {"zafter.bin", "ABCDEFGH"}});
        WriteLoc("both.txt", "from loc\n");
    }
};

// Reads from the handle's current position, so a handle already read from gives only the rest. The
// character stays an int until it has been compared, or a 0xFF byte could pass for EOF.
std::string ReadAllOf(PakHandle h) {
    std::string s;
    for (int c; (c = PakGetc(h)) != EOF;) s.push_back(static_cast<char>(c));
    return s;
}

// Letter case is folded, but a backslash does not match a slash, and the whole stored path must
// match: "ds.bmp" alone finds nothing.
TEST_F(PakFile, NamesAreLowerCasedButSeparatorsAreNot) {
    struct Case {
        const char* name;
        bool found;
    } cases[] = {
        {"clouds/ds.bmp", true},   {"Clouds/ds.BMP", true},   {"CLOUDS/DS.BMP", true},
        {"clouds\\ds.bmp", false}, {"clouds/ds.bmpx", false}, {"ds.bmp", false},
    };
    for (const auto& c : cases) {
        PakHandle h = PakOpen(c.name, "rb");
        EXPECT_EQ(h != nullptr, c.found) << c.name;
        if (h) {
            EXPECT_EQ(ReadAllOf(h), "CLOUDS") << c.name;
            PakClose(h);
        }
    }
}

TEST_F(PakFile, LocFolderWinsOverThePack) {
    PakHandle h = PakOpen("Both.TXT", "r");
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(PakIsPacked(h));
    EXPECT_EQ(ReadAllOf(h), "from loc\n");
    PakClose(h);

    // A folder of that name in loc/ is no file: the packed one is served.
    std::filesystem::create_directories(dir_.Path() / "loc" / "ten.bin");
    h = PakOpen("ten.bin");
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(PakIsPacked(h));
    PakClose(h);

    // Game data opens for reading only: a writing mode would create files below loc/.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(PakOpen("both.txt", "w"), nullptr);
    EXPECT_EQ(PakOpen("new.txt", "a+"), nullptr);
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "loc" / "new.txt"));
    // The refused "w" must not have emptied the file, as opening it for writing on disk would have
    // done.
    h = PakOpen("both.txt", "r");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ReadAllOf(h), "from loc\n");
    PakClose(h);

    // Names never climb out of the loc folder.
    WriteFile(dir_.Path() / "secret.txt", "outside");
    // The target exists one level above loc, so null here means the name was refused, not that the
    // file was missing.
    EXPECT_EQ(PakOpen("../secret.txt"), nullptr);
}

TEST_F(PakFile, ReadsStopAtTheEntrysEnd) {
    PakHandle h = PakOpen("ten.bin");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(PakTell(h), 0);
    char buf[16] = {};
    EXPECT_EQ(PakRead(buf, 4, 3, h), 2u); // 10 bytes hold two 4-byte elements
    EXPECT_EQ(std::string(buf, 8), "01234567");
    // Only whole elements are consumed: the first read took two of 4 bytes and left the position
    // at 8. Two bytes remain, too few for another element, and they are still there for PakGetc.
    EXPECT_EQ(PakRead(buf, 4, 3, h), 0u);
    EXPECT_EQ(PakGetc(h), '8');
    EXPECT_EQ(PakGetc(h), '9');
    EXPECT_EQ(PakGetc(h), EOF); // the pack goes on with the next file, the entry does not
    EXPECT_EQ(PakRead(buf, 1, 16, h), 0u);

    EXPECT_EQ(PakSeek(h, 0, SEEK_END), 0);
    EXPECT_EQ(PakTell(h), 10);
    EXPECT_EQ(PakSeek(h, 0, SEEK_CUR), 0);
    EXPECT_EQ(PakTell(h), 10);
    EXPECT_EQ(PakSeek(h, 3, SEEK_SET), 0);
    EXPECT_EQ(PakGetc(h), '3');
    EXPECT_EQ(PakSeek(h, 50, SEEK_SET), 0); // past the end reads nothing
    EXPECT_EQ(PakGetc(h), EOF);
    EXPECT_EQ(PakSeek(h, -50, SEEK_CUR), 0); // before the start means the start
    EXPECT_EQ(PakTell(h), 0);
    EXPECT_EQ(PakSeek(h, LONG_MAX, SEEK_SET), 0);
    // LONG_MAX + LONG_MAX does not fit a long. The position must stay beyond the entry's 10 bytes
    // and not wrap to a negative value, which would count as the start. The LONG_MIN seek below
    // checks the other side: 10 + LONG_MIN ends at 0.
    EXPECT_EQ(PakSeek(h, LONG_MAX, SEEK_CUR), 0);
    EXPECT_GT(PakTell(h), 10);
    EXPECT_EQ(PakGetc(h), EOF);
    EXPECT_EQ(PakSeek(h, LONG_MIN, SEEK_END), 0);
    EXPECT_EQ(PakTell(h), 0);
    EXPECT_EQ(PakClose(h), 0);
}

TEST_F(PakFile, EveryOpenFileKeepsItsOwnPosition) {
    PakHandle a = PakOpen("ten.bin");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(PakGetc(a), '0');
    PakHandle b = PakOpen("zafter.bin");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PakGetc(b), 'A');
    EXPECT_EQ(PakGetc(a), '1');
    EXPECT_EQ(PakTell(a), 2);
    EXPECT_EQ(PakTell(b), 1);

    // The music reader works on context 1 between the other readers' calls.
    PakSelectContext(1);
    PakHandle music = PakOpen("lines.txt");
    PakSelectContext(0);
    ASSERT_NE(music, nullptr);
    char buf[4] = {};
    // This handle was opened under context 1 and is read while context 0 is selected. It must give
    // its own first bytes and leave the positions of a and b alone, so a goes on with '2' and b
    // with 'B'.
    EXPECT_EQ(PakRead(buf, 1, 3, music), 3u);
    EXPECT_EQ(std::string(buf, 3), "one");
    EXPECT_EQ(PakGetc(a), '2');
    EXPECT_EQ(PakGetc(b), 'B');
    PakClose(a);
    EXPECT_EQ(ReadAllOf(b), "CDEFGH");
    PakClose(b);
    PakSelectContext(1);
    EXPECT_EQ(ReadAllOf(music), "\ntwo\nthree\n");
    PakClose(music);
    EXPECT_EQ(PakSelectContext(5), 1); // an index out of range changes nothing
    PakSelectContext(0);
}

// Reads each text line by line from the pack and from loc and wants equal pieces. Length 2 leaves
// room for one character and the terminating zero, 7 cuts within lines, and 256 is still too short
// for the line of 300. u.txt is there so that a read past the end of t.txt would bring in foreign
// text.
TEST_F(PakFile, LinesAreTheSameFromThePackAndFromLoc) {
    const std::string contents[] = {"one\ntwo\n", "a\nb",       "",
                                    "\n\n",       "x\r\ny\r\n", std::string(300, 'q') + "\nend\n"};
    for (const auto& text : contents) {
        UsePack({{"t.txt", text}, {"u.txt", "next file\n"}});
        for (int length : {2, 7, 256}) {
            PakSetLocFolder("");
            PakHandle packed = PakOpen("t.txt", "r");
            ASSERT_TRUE(PakIsPacked(packed));
            auto fromPack = ReadLines(packed, length);
            PakClose(packed);

            PakSetLocFolder((dir_.Path() / "loc").string());
            WriteLoc("t.txt", text);
            PakHandle disk = PakOpen("t.txt", "r");
            ASSERT_FALSE(PakIsPacked(disk));
            auto fromDisk = ReadLines(disk, length);
            PakClose(disk);
            // Loc is searched first, so this copy has to go before the next length expects t.txt
            // from the pack.
            std::filesystem::remove(dir_.Path() / "loc" / "t.txt");
            EXPECT_EQ(fromPack, fromDisk) << "text \"" << text << "\" length " << length;
        }
    }
}

TEST_F(PakFile, CTextFileAndReadAll) {
    CTextFile f;
    ASSERT_TRUE(f.Open("LINES.txt"));
    char line[32];
    ASSERT_NE(f.ReadLine(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "one\n");
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.ReadLine(line, sizeof line), nullptr);
    EXPECT_FALSE(f.Open("missing.txt"));

    std::vector<uint8_t> all;
    ASSERT_TRUE(PakReadAll("Ten.bin", all));
    EXPECT_EQ(std::string(all.begin(), all.end()), "0123456789");
    ASSERT_TRUE(PakReadAll("both.txt", all));
    EXPECT_EQ(std::string(all.begin(), all.end()), "from loc\n");
    // Filled beforehand to show that a failed read empties the vector and leaves no old bytes for
    // the caller.
    all.assign(3, 'x');
    EXPECT_FALSE(PakReadAll("nothing.bin", all));
    EXPECT_TRUE(all.empty());
}

TEST_F(PakFile, DiskStreamsGoThroughTheSameWrappers) {
    WriteFile(dir_.Path() / "save.bin", "0123456789");
    PakHandle h = PakOpenDisk((dir_.Path() / "save.bin").string());
    ASSERT_NE(h, nullptr);
    char buf[16];
    EXPECT_EQ(PakRead(buf, 4, 3, h), 2u);
    // The position after the incomplete third element is not checked for disk streams; the seek
    // sets a known one before PakTell.
    EXPECT_EQ(PakSeek(h, 0, SEEK_END), 0);
    EXPECT_EQ(PakTell(h), 10);
    EXPECT_EQ(PakClose(h), 0);
    EXPECT_EQ(PakOpenDisk((dir_.Path() / "none.bin").string()), nullptr);
    EXPECT_EQ(PakOpenDisk(dir_.Path().string()), nullptr); // a folder is no file
}

TEST_F(PakFile, FirstOfTwoSameNamesWins) {
    UsePack({{"dup.txt", "first"}, {"dup.txt", "second"}});
    std::vector<uint8_t> all;
    ASSERT_TRUE(PakReadAll("dup.txt", all));
    EXPECT_EQ(std::string(all.begin(), all.end()), "first");
}

// Patches a little-endian u32 into a pack image.
void Put32(std::string& image, size_t at, uint32_t v) {
    // Writes the low byte first, so 0x01020304 becomes 04 03 02 01. The image must already hold
    // four bytes at this place; nothing is appended.
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Each byte goes through uint8_t first: where char is signed, 0xF0 would widen to a negative
// number and set all the higher bits of the result.
uint32_t Get32(const std::string& image, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(image[at + i])) << (8 * i);
    return v;
}

TEST_F(PakFile, AnEmptyIndexServesOnlyLoc) {
    // A count of 0, and one below 0, both mean an empty index.
    std::string negative = BuildPakImage({{"ten.bin", "0123456789"}}, "hdr");
    // The index offset lies behind the 4-byte header length and the three bytes "hdr", at 7. It
    // leads to the count, the first field of the index, where -5 is stored as 0xFFFFFFFB.
    Put32(negative, Get32(negative, 4 + 3), static_cast<uint32_t>(-5));
    const std::string negativePath = (dir_.Path() / "negative.pak").string();
    WriteFile(negativePath, negative);
    for (int round = 0; round < 2; ++round) {
        if (round == 0)
            UsePack({});
        else
            ASSERT_TRUE(PakUseFile(negativePath)) << GetPakFile().LastError();
        EXPECT_TRUE(GetPakFile().IsOpen());
        EXPECT_TRUE(GetPakFile().Index().empty());
        EXPECT_EQ(PakOpen("ten.bin"), nullptr);
        PakHandle h = PakOpen("both.txt");
        ASSERT_NE(h, nullptr);
        PakClose(h);
    }
}

TEST_F(PakFile, TheIndexMayLieBeforeTheFiles) {
    // header, index offset, index, then the files' bytes: only start and end say where a file is.
    std::string image;
    auto put = [&image](uint32_t v) {
        for (int i = 0; i < 4; ++i) image.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put(2);
    image += "hd";
    // The offset field counts its own four bytes: the image is 6 bytes long here, so the index
    // begins at 6 + 4 = 10.
    put(static_cast<uint32_t>(image.size() + 4));
    put(1);
    put(6);
    // Length 6 takes the literal's terminating zero along, matching the name length of 6 written
    // just before.
    image.append("a.bin", 6);
    // Start and end are not known yet, so zeros hold their places at 24 and 28. The file's bytes
    // then begin at 32, and end is exclusive: 32 + 7 = 39.
    const size_t startAt = image.size();
    put(0);
    put(0);
    const uint32_t start = static_cast<uint32_t>(image.size());
    image += "payload";
    image += std::string(100000, 'z'); // more pack after the file than any index could need
    Put32(image, startAt, start);
    Put32(image, startAt + 4, start + 7);
    const std::string path = (dir_.Path() / "front.pak").string();
    WriteFile(path, image);
    ASSERT_TRUE(PakUseFile(path)) << GetPakFile().LastError();
    std::vector<uint8_t> all;
    ASSERT_TRUE(PakReadAll("A.bin", all));
    EXPECT_EQ(std::string(all.begin(), all.end()), "payload");
}

TEST_F(PakFile, DamagedPacksAreRefusedWithAReason) {
    const std::string good = BuildPakImage({{"a.txt", "AAAA"}, {"b.txt", "BB"}}, "hdr");
    const size_t indexAt = Get32(good, 4 + 3);
    const size_t firstRecord = indexAt + 4; // u32 name length (6), "a.txt\0", start, end
    struct Case {
        const char* what;
        std::string image;
        const char* reason;
    };
    // Applies one patch to a fresh copy of the good image, so a case carries only its own damage
    // and its reason can be told apart.
    auto with = [&](auto patch) {
        std::string s = good;
        patch(s);
        return s;
    };
    const Case cases[] = {
        {"empty file", "", "too short"},
        {"header cut", good.substr(0, 5), "header"},
        {"header length huge", with([](std::string& s) { Put32(s, 0, 0xFFFFFFF0u); }), "header"},
        {"index offset past end",
         with([&](std::string& s) { Put32(s, 7, static_cast<uint32_t>(s.size())); }),
         "index offset"},
        {"count too large", with([&](std::string& s) { Put32(s, indexAt, 1000000); }), "files"},
        {"count cut off", good.substr(0, good.size() - 3), "cut off"},
        {"name too long", with([&](std::string& s) { Put32(s, firstRecord, 513); }), "name length"},
        {"name length zero", with([&](std::string& s) { Put32(s, firstRecord, 0); }),
         "name length"},
        {"name without zero", with([&](std::string& s) { s[firstRecord + 4 + 5] = 'x'; }),
         "terminating zero"},
        {"end past the file", with([&](std::string& s) {
             // From the record's start, 4 bytes of name length and 6 of name lead to the start
             // field at +10; the end field follows at +14. Here end is set one beyond the file's
             // size.
             Put32(s, firstRecord + 10 + 4, static_cast<uint32_t>(s.size() + 1));
         }),
         "outside"},
        {"start after end",
         with([&](std::string& s) { Put32(s, firstRecord + 10, Get32(s, firstRecord + 14) + 1); }),
         "outside"},
    };
    const std::string path = (dir_.Path() / "bad.pak").string();
    for (const auto& c : cases) {
        WriteFile(path, c.image);
        EXPECT_FALSE(PakUseFile(path)) << c.what;
        // The message has to name both the pack's path and the kind of damage, so that a user can
        // tell which file is bad and why.
        EXPECT_NE(GetPakFile().LastError().find(path), std::string::npos)
            << c.what << ": " << GetPakFile().LastError();
        EXPECT_NE(GetPakFile().LastError().find(c.reason), std::string::npos)
            << c.what << ": " << GetPakFile().LastError();
        // A refused pack leaves none open: the one in use before the call is gone too, and its
        // names are no longer served.
        EXPECT_FALSE(GetPakFile().IsOpen()) << c.what;
        EXPECT_EQ(PakOpen("a.txt"), nullptr) << c.what;
    }
    EXPECT_FALSE(PakUseFile((dir_.Path() / "absent.pak").string()));
    WriteFile(path, good);
    // The same path opens once the undamaged image is back, so the refusals came from the damage
    // and do not stick.
    EXPECT_TRUE(PakUseFile(path));
}

TEST_F(PakFile, HandlesOutliveAReReadIndex) {
    PakHandle h = PakOpen("ten.bin");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(PakGetc(h), '0');
    // The new index has no ten.bin, yet the open handle goes on at its own position and gives '1'.
    UsePack({{"other.txt", "x"}});
    EXPECT_EQ(PakGetc(h), '1');
    PakClose(h);
}

// Runs OpenMainPak with the working folder set to a fresh folder.
class MainPak : public PakFixture {
protected:
    // The old working folder has to be read before chdir, since TearDown returns to it. That
    // happens before dir_ is destroyed and its folder removed, so later tests do not run in a
    // deleted folder.
    void SetUp() override {
        PakFixture::SetUp();
        char buf[4096];
        ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
        savedCwd_ = buf;
        ASSERT_EQ(::chdir(dir_.Path().c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(::chdir(savedCwd_.c_str()), 0);
        PakFixture::TearDown();
    }
    std::string savedCwd_;
};

TEST_F(MainPak, MissingOrDamagedPackIsAClearFailure) {
    std::string message, printed;
    // The program's folder is the second place looked in; the test programs normally have no pack there.
    const auto besideProgram =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "main.pak";
    // A pack beside the test program would be found as the second choice and OpenMainPak would
    // succeed, so the missing case is checked only without one.
    if (!std::filesystem::exists(besideProgram)) {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(OpenMainPak(&message));
        printed = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("main.pak"), std::string::npos) << message;
        EXPECT_NE(printed.find("main.pak"), std::string::npos) << printed;
        EXPECT_NE(message.find(besideProgram.string()), std::string::npos) << message;
    }

    // Only the first 9 bytes are written: the file is found but cannot be read as a pack, and the
    // message must say "damaged" and give its path.
    WriteFile(dir_.Path() / "main.pak", BuildPakImage({{"a.txt", "A"}}).substr(0, 9));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(OpenMainPak(&message));
    printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find((std::filesystem::path(dir_.Path()) / "main.pak").string()),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("damaged"), std::string::npos) << message;

    WriteFile(dir_.Path() / "main.pak", BuildPakImage({{"a.txt", "A"}}));
    EXPECT_TRUE(OpenMainPak(&message));
    std::vector<uint8_t> all;
    EXPECT_TRUE(PakReadAll("A.TXT", all));
}

} // namespace
