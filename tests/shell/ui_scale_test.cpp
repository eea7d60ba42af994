/*
 * Checks the scale that turns back buffer pixels into UI units. The cases fit the largest of 1,
 * 670 / height and 880 / width, so a small buffer still offers at least 880 by 670 units and a
 * large one keeps scale 1. UpdateUIScale stores its results in globals, which PixelsToUnits then
 * reads, so it must run first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <utility>

#include "shell/ui_scale.h"

namespace {

// Width and height are in pixels, the virtual size in UI units. For 800 x 600 the scale is about
// 1.1167, and 800 times that is 893.33, cut to 893.
struct ScaleCase {
    int width, height;
    float scale;
    int virtualWidth, virtualHeight;
};

// Test names and failure output show the back buffer, not the case's bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class UIScaleTest : public ::testing::TestWithParam<ScaleCase> {
protected:
    void SetUp() override { ResetUIScale(); }
};

TEST_P(UIScaleTest, ScaleAndVirtualSize) {
    const ScaleCase c = GetParam();
    ASSERT_TRUE(UpdateUIScale(c.width, c.height));
    EXPECT_EQ(BackBufferSize.x, c.width);
    EXPECT_EQ(BackBufferSize.y, c.height);
    EXPECT_NEAR(UIScale, c.scale, 1e-5);
    EXPECT_EQ(UIVirtualSize.x, c.virtualWidth);
    // 670 may come out as 669 through float rounding of the scale.
    EXPECT_NEAR(UIVirtualSize.y, c.virtualHeight, 1);
    // The aspect comes from the whole-number virtual size: 893 / 670 and not 800 / 600, which this
    // tolerance would tell apart.
    EXPECT_NEAR(UIAspect, double(UIVirtualSize.x) / UIVirtualSize.y, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(BackBuffers, UIScaleTest,
                         ::testing::Values(
                             // the height limits: 600/670 < 800/880
                             ScaleCase{800, 600, 670.0f / 600.0f, 893, 670},
                             ScaleCase{640, 480, 670.0f / 480.0f, 893, 670},
                             ScaleCase{1024, 768, 1.0f, 1024, 768},
                             ScaleCase{1760, 670, 1.0f, 1760, 670},
                             // 536/670 = 0.8 limits: exactly 1.25
                             ScaleCase{800, 536, 670.0f / 536.0f, 1000, 670},
                             // the width limits
                             ScaleCase{440, 1000, 2.0f, 880, 2000}),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

TEST(UIScale, ZeroSizeBufferKeepsThePreviousScale) {
    ResetUIScale();
    ASSERT_TRUE(UpdateUIScale(800, 600));
    const float scale = UIScale;
    const IntPair size = UIVirtualSize;
    // A size with a zero or negative side is refused, and the values from 800 x 600 must survive
    // it. Dividing by such a side could leave an infinite scale or a NaN aspect behind.
    for (auto [w, h] : {std::pair{0, 0}, std::pair{800, 0}, std::pair{0, 600}, std::pair{-5, 10}}) {
        EXPECT_FALSE(UpdateUIScale(w, h));
        EXPECT_EQ(UIScale, scale);
        EXPECT_EQ(UIVirtualSize.x, size.x);
        EXPECT_EQ(UIVirtualSize.y, size.y);
        EXPECT_FALSE(std::isnan(UIAspect));
    }
}

TEST(UIScale, PixelsToUnits) {
    ResetUIScale();
    // Both sides are above the minimum, so the scale is 1 and the aspect 1.25. Pixel (900, 200)
    // gives x = (900 / 500 - 1) * 1.25 = 1 and y = 1 - 200 / 400 = 0.5.
    ASSERT_TRUE(UpdateUIScale(1000, 800));
    struct {
        float x, y, ux, uy;
    } cases[] = {
        {500, 400, 0.0f, 0.0f},    // centre
        {0, 0, -1.25f, 1.0f},      // top left: x spans -aspect..aspect, y up
        {1000, 800, 1.25f, -1.0f}, // bottom right
        {900, 200, 1.0f, 0.5f},
    };
    for (const auto& c : cases) {
        const FloatPair u = PixelsToUnits({c.x, c.y});
        EXPECT_FLOAT_EQ(u.x, c.ux) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(u.y, c.uy) << c.x << "," << c.y;
    }
}

} // namespace
