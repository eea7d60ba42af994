/*
 * Checks a 32-bit text hash against worked values, and the registry that turns a hash back into
 * its text. Interning a text returns its hash and enters the text unless that hash is already
 * taken; looking a hash up enters nothing. Each test builds its own registry except the last,
 * which uses the process-wide one.
 */
#include <gtest/gtest.h>

#include "core/name_registry.h"

namespace {

// Each step multiplies the hash so far by 65599 and adds the next byte: "AB" gives 4264001, and
// "ABC" passes 2^32 and comes out as 541327426.
TEST(NameHash, KnownValues) {
    struct Case {
        std::string text;
        uint32_t hash;
    } cases[] = {
        {"", 0u},
        {"A", 65u},
        {"AB", 65u * 65599u + 66u},
        {"\xE9", 4294967296u - 23u},                  // bytes above 0x7F count as negative
        {"a", 97u},                                   // case matters
        {"ABC", (65u * 65599u + 66u) * 65599u + 67u}, // wraps modulo 2^32
    };
    for (const auto& c : cases) EXPECT_EQ(NameHash(c.text), c.hash) << c.text;
    static_assert(NameHash("AB") == 4264001u);
}

TEST(StringRegistry, InternKeepsTheFirstTextOfAHash) {
    CStringRegistry reg;
    EXPECT_EQ(reg.Name(0), "");
    // Growth is compared, not a total, so nothing is assumed about what a new registry holds.
    const size_t before = reg.Size();
    const uint32_t h = reg.Intern("Name");
    EXPECT_EQ(reg.Intern("Name"), h);
    EXPECT_EQ(reg.Size(), before + 1);
    EXPECT_EQ(reg.Name(h), "Name");
    EXPECT_EQ(reg.Intern(""), 0u);
    EXPECT_EQ(reg.Size(), before + 1);
}

TEST(StringRegistry, TheFirstOfTwoTextsWithOneHashStays) {
    // Two texts that share a hash: the registry keeps whichever came first.
    static_assert(NameHash("VxLrPk") == NameHash("oPInvS"));
    CStringRegistry reg;
    const uint32_t h = reg.Intern("VxLrPk");
    EXPECT_EQ(reg.Intern("oPInvS"), h);
    EXPECT_EQ(reg.Name(h), "VxLrPk");
}

TEST(StringRegistry, AskingForAnUnknownHashEntersNothing) {
    CStringRegistry reg;
    const uint32_t h = NameHash("Camel Yard");
    EXPECT_EQ(reg.Name(h), "");
    EXPECT_FALSE(reg.Contains(h));
    reg.Intern("Camel Yard");
    EXPECT_EQ(reg.Name(h), "Camel Yard");
}

TEST(StringRegistry, ProcessWideRegistryIsOne) {
    uint32_t h = GetStringRegistry().Intern("Kelvarine registry check");
    EXPECT_EQ(GetStringRegistry().Name(h), "Kelvarine registry check");
    EXPECT_EQ(&GetStringRegistry(), &GetStringRegistry());
}

} // namespace
