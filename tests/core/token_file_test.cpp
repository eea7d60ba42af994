#include "core/token_file.h"

#include <gtest/gtest.h>

#include <string>

#include "core_test_util.h"

namespace {

using coretest::ReadWholeFile;
using coretest::TempFolder;
using coretest::WriteWholeFile;

// The profile-shaped file the golden copy holds: a few tokens, the signature slot, more tokens.
void WriteSample(const std::filesystem::path& path) {
    CTokenFile f(path, false);
    ASSERT_FALSE(f.Failed());
    f.WriteToken("KelvProfile");
    f.WriteInt(3);
    f.WriteSignatureSlot();
    f.WriteToken("Harbour");
    f.WriteInt(-12);
    f.WriteInt(2147483647);
    f.WriteToken("done");
    ASSERT_EQ(f.Close(), 0);
}

const std::string kSampleStart = "KelvProfile 3 ";
const size_t kSlot = kSampleStart.size();

TEST(TokenFile, WritesTokensEachFollowedByOneSpace) {
    TempFolder temp;
    const auto path = temp.Path() / "ints.txt";
    {
        CTokenFile f(path, false);
        f.WriteInt(5);
        f.WriteInt(-12);
        EXPECT_EQ(f.Close(), 0);
    }
    EXPECT_EQ(ReadWholeFile(path), "5 -12 ");
}

TEST(TokenFile, SignatureConstantsMatchTheGoldenFile) {
    // Profiles written by one build must be read by the next: the signature's pattern, hash and
    // alphabet may never change. If this fails, the profile format changed.
    TempFolder temp;
    const auto path = temp.Path() / "Profile.prf";
    WriteSample(path);
    const std::string golden =
        ReadWholeFile(std::filesystem::path(KELV_TEST_DATA) / "token_golden.prf");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ReadWholeFile(path), golden);
}

TEST(TokenFile, SignedFileChecksAndReadsBack) {
    TempFolder temp;
    const auto path = temp.Path() / "Profile.prf";
    WriteSample(path);
    const std::string bytes = ReadWholeFile(path);
    EXPECT_EQ(bytes.find('#'), std::string::npos); // the placeholder was replaced

    CTokenFile f(path, true);
    ASSERT_FALSE(f.Failed());
    EXPECT_EQ(f.ReadToken(), "KelvProfile");
    EXPECT_EQ(f.ReadInt(), 3);
    EXPECT_TRUE(f.CheckSignature());
    EXPECT_EQ(f.SignaturePosition(), int32_t(kSlot));
    EXPECT_EQ(f.ReadToken(), "Harbour"); // reading continues after the signature
    EXPECT_EQ(f.ReadInt(), -12);
    EXPECT_EQ(f.ReadInt(), 2147483647);
    EXPECT_EQ(f.ReadToken(), "done");
    EXPECT_EQ(f.ReadToken(), "");
    EXPECT_EQ(f.Close(), 0);
}

// Reads up to the slot (two tokens) and checks there.
bool CheckAtSlot(const std::filesystem::path& path) {
    CTokenFile f(path, true);
    f.ReadToken();
    f.ReadToken();
    return f.CheckSignature();
}

TEST(TokenFile, ChangingAnyByteOutsideTheSlotFailsTheCheck) {
    TempFolder temp;
    const auto path = temp.Path() / "Profile.prf";
    WriteSample(path);
    const std::string good = ReadWholeFile(path);
    ASSERT_TRUE(CheckAtSlot(path));
    const auto badPath = temp.Path() / "bad.prf";
    for (size_t i = 0; i < good.size(); ++i) {
        // The slot itself is masked; a space before it would move the slot, which fails trivially.
        if (i >= kSlot && i < kSlot + 16) continue;
        if (i < kSlot && good[i] == ' ') continue;
        SCOPED_TRACE(i);
        std::string bad = good;
        bad[i] = char(bad[i] ^ 0x01);
        WriteWholeFile(badPath, bad);
        EXPECT_FALSE(CheckAtSlot(badPath));
    }
}

TEST(TokenFile, HashIgnoresWhatTheSlotHolds) {
    TempFolder temp;
    const auto path = temp.Path() / "Profile.prf";
    WriteSample(path);
    std::string bytes = ReadWholeFile(path);
    const std::string signature = bytes.substr(kSlot, 16);
    bytes.replace(kSlot, 16, "################");
    const auto placeholderPath = temp.Path() / "placeholder.prf";
    WriteWholeFile(placeholderPath, bytes);

    CTokenFile f(placeholderPath, true);
    f.ReadToken();
    f.ReadToken();
    EXPECT_FALSE(f.CheckSignature());           // the placeholder is not the signature ...
    EXPECT_EQ(f.ComputeSignature(), signature); // ... but the hash over it is the same
}

TEST(TokenFile, WrongLengthSignatureTokenFailsAndShortFileCannotBeHashed) {
    TempFolder temp;
    struct Case {
        const char* what;
        std::string bytes;
        bool slotFits;
    } cases[] = {
        {"15 characters", "KelvProfile 3 ABCDEFGHIJKLMNO x ", true},
        {"17 characters", "KelvProfile 3 ABCDEFGHIJKLMNOPQ x ", true},
        {"file ends inside the slot", "KelvProfile 3 ABCD", false},
        {"file ends before the slot", "KelvProfile 3 ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto p = temp.Path() / "case.prf";
        WriteWholeFile(p, c.bytes);
        CTokenFile f(p, true);
        f.ReadToken();
        f.ReadToken();
        EXPECT_FALSE(f.CheckSignature());
        // A file too short for the slot cannot be hashed at all (and nothing is written outside it).
        EXPECT_EQ(f.ComputeSignature().empty(), !c.slotFits);
    }
}

TEST(TokenFile, OverlongTokenIsCutAndTheRestConsumed) {
    TempFolder temp;
    const auto p = temp.Path() / "long.txt";
    WriteWholeFile(p, std::string(300, 'z') + " 42 ");
    CTokenFile f(p, true);
    EXPECT_EQ(f.ReadToken(), std::string(CTokenFile::kMaxTokenLength, 'z'));
    EXPECT_EQ(f.ReadInt(), 42);
}

TEST(TokenFile, ReadIntOfTextAndOfHugeNumbers) {
    TempFolder temp;
    const auto p = temp.Path() / "ints.txt";
    WriteWholeFile(p, std::string("abc 12abc -7 99999999999 -99999999999 ") + '\0' + "5 ");
    CTokenFile f(p, true);
    EXPECT_EQ(f.ReadInt(), 0);
    EXPECT_EQ(f.ReadInt(), 12);
    EXPECT_EQ(f.ReadInt(), -7);
    EXPECT_EQ(f.ReadInt(), 2147483647);
    EXPECT_EQ(f.ReadInt(), -2147483647 - 1);
    EXPECT_EQ(f.ReadInt(), 0); // the zero byte ends a token of its own
    EXPECT_EQ(f.ReadInt(), 5);
}

TEST(TokenFile, WritingKeepsTheOldFileUntilCloseAndAFailedOpenDoesNothing) {
    TempFolder temp;
    const auto p = temp.Path() / "Profile.prf";
    WriteWholeFile(p, "old profile ");
    {
        CTokenFile f(p, false);
        f.WriteToken("new");
        EXPECT_EQ(ReadWholeFile(p), "old profile "); // not truncated while the new one is written
        EXPECT_EQ(f.Close(), 0);
    }
    EXPECT_EQ(ReadWholeFile(p), "new ");

    WriteWholeFile(temp.Path() / "plainfile", "x");
    CTokenFile bad(temp.Path() / "plainfile" / "Profile.prf", false);
    EXPECT_TRUE(bad.Failed());
    bad.WriteToken("lost");
    EXPECT_EQ(bad.Close(), 0);

    CTokenFile missing(temp.Path() / "missing.prf", true);
    EXPECT_TRUE(missing.Failed());
    EXPECT_EQ(missing.ReadToken(), "");
    EXPECT_FALSE(missing.CheckSignature());
    EXPECT_EQ(missing.Close(), 0);
}

TEST(TokenFile, FilesBeyondTheCheckLimitFailWithoutBeingReadWhole) {
    // Signed files with one long token after the slot: the one within the limit checks; one byte more
    // and the check refuses the file instead of reading it all into memory.
    TempFolder temp;
    const std::string head = "KelvProfile ";
    for (long extra : {0L, 1L}) {
        SCOPED_TRACE(extra);
        const auto path = temp.Path() / "big.prf";
        {
            CTokenFile f(path, false);
            f.WriteToken("KelvProfile");
            f.WriteSignatureSlot();
            const long fixed =
                long(head.size()) + 17 + 1; // the first token, the slot and the last space
            f.WriteToken(
                std::string(size_t(CTokenFile::kMaxCheckedFileBytes - fixed + extra), 'p'));
            ASSERT_EQ(f.Close(), 0);
        }
        ASSERT_EQ(long(std::filesystem::file_size(path)), CTokenFile::kMaxCheckedFileBytes + extra);
        CTokenFile f(path, true);
        f.ReadToken();
        EXPECT_EQ(f.CheckSignature(), extra == 0);
    }
}

TEST(TokenFile, EmptyBufferHashesToZero) { EXPECT_EQ(SignatureHash(nullptr, 0), 0u); }

} // namespace
