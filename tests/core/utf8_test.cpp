/*
 * Decodes UTF-8 one character at a time, first over single sequences and then over a whole string.
 * Each call returns a code point and moves the caller's cursor, so both are compared. A broken
 * sequence gives the replacement character yet still moves on, and the terminator gives zero
 * without moving, which is what ends a reading loop.
 */
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, DecodesOneToFourByteAndBrokenSequences) {
    // The last literal is written in two pieces because A is a hex digit and would otherwise be
    // read as part of the \x82 escape.
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t code;
        size_t advance;
    } cases[] = {
        {"ascii", "A", 0x41, 1},
        {"two bytes", "\xC3\xA9", 0xE9, 2},
        {"three bytes", "\xE2\x82\xAC", 0x20AC, 3},
        {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
        {"end of text", "", 0, 0},
        {"stray continuation", "\xA9x", kUtf8Replacement, 1},
        {"two-byte lead cut by the end", "\xC3", kUtf8Replacement, 1},
        {"four-byte lead cut after two", "\xF0\x9F\x98", kUtf8Replacement, 3},
        {"three-byte lead cut by a new character",
         "\xE2\x82"
         "A",
         kUtf8Replacement, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* cursor = c.bytes.c_str();
        EXPECT_EQ(Utf8NextChar(cursor), c.code);
        EXPECT_EQ(size_t(cursor - c.bytes.c_str()), c.advance);
        EXPECT_LE(size_t(cursor - c.bytes.c_str()), c.bytes.size()); // never past the terminator
    }
}

TEST(Utf8, WalksATextToItsEnd) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xC3"; // ends in a cut sequence
    const char* cursor = text.c_str();
    std::u32string out;
    while (uint32_t c = Utf8NextChar(cursor)) out.push_back(c);
    // The cut lead byte must come out as a replacement: a zero there would end the loop one byte
    // short of the end.
    EXPECT_EQ(out, (std::u32string{U'a', 0xE9, 0x20AC, kUtf8Replacement}));
    EXPECT_EQ(cursor, text.c_str() + text.size());
}

} // namespace
