// Floating texts: rise and fade over their two seconds, removal after them, both lists kept in the
// order of posting, and entering a location clearing both.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/floating_text.h"

namespace {

TEST(FloatingText, RisesAndFadesOverTwoSeconds) {
    const struct {
        float age, alpha, rise;
    } cases[] = {{0.0f, 1.0f, 0.0f},
                 {1.0f, 0.9375f, 0.25f},
                 {2.0f, 0.0f, 1.0f},
                 {0.5f, 1.0f - 1.0f / 256, 1.0f / 16}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(FloatingTextAlpha(c.age), c.alpha) << c.age;
        EXPECT_FLOAT_EQ(FloatingTextRise(c.age), c.rise) << c.age;
    }
}

TEST(FloatingText, ListsKeepTheirOrderAndDropTextsPastTwoSeconds) {
    CFloatingText texts;
    AddFloatingText(1, 2, 3, "-$50", 1);
    texts.Update(1.0f);
    AddFloatingText(4, 5, 6, "$20", 0);
    AddMapFloatingText(7, 8, "Victory!", 0xFFEFDF70u);
    ASSERT_EQ(texts.location.size(), 2u);
    EXPECT_EQ(texts.location.front().text, "-$50");
    EXPECT_EQ(texts.location.back().text, "$20");
    EXPECT_EQ(texts.location.front().colour, -1) << "the current colour";
    EXPECT_EQ(texts.location.back().style, 0);
    EXPECT_EQ(texts.map.front().style, 1);
    EXPECT_EQ(texts.map.front().colour, int(0xFFEFDF70u));
    EXPECT_EQ(texts.map.front().z, 0.0f);

    texts.Update(1.0f); // the first is exactly 2.0 s old: still there, drawn with alpha 0
    EXPECT_EQ(texts.location.size(), 2u);
    texts.Update(0.01f); // past 2.0: gone
    ASSERT_EQ(texts.location.size(), 1u);
    EXPECT_EQ(texts.location.front().text, "$20");
    EXPECT_EQ(texts.map.size(), 1u);

    // Entering a location empties the map's list as well.
    texts.Clear();
    EXPECT_TRUE(texts.location.empty());
    EXPECT_TRUE(texts.map.empty());
}

TEST(FloatingText, NothingIsPostedWithoutTheObject) {
    ASSERT_EQ(GetFloatingText(), nullptr);
    AddFloatingText(0, 0, 0, "lost", 1); // no crash, nowhere to go
    AddMapFloatingText(0, 0, "lost", 0xFFFFFFFFu);
    CFloatingText texts;
    EXPECT_EQ(GetFloatingText(), &texts);
    EXPECT_TRUE(texts.location.empty());
}

} // namespace
