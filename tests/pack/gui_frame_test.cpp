// The shipped start-up pictures on screen: the splash and the title with the loading sign, read
// from the built pack and drawn through the real OpenGL device as the start-up frames draw them.
// Checks properties of the picture (a dark backdrop behind a gold mark, a dusk sky over sand), not
// exact pixels; a failing frame is written as a PNG beside the build.

#include <gtest/gtest.h>

#include <string>

#include "core/pak_file.h"
#include "render/gl_frame_fixture.h"

namespace ID = ImmediateDraw;

namespace {

class StartupFrames : public GlFrameTest {
protected:
    static constexpr int W = 512, H = 384; // 4:3

    void SetUp() override {
        ASSERT_TRUE(PakUseFile(KELV_PACK_FILE)) << GetPakFile().LastError();
        ASSERT_NO_FATAL_FAILURE(OpenFrame(W, H, "start-up frames"));
    }

    // One start-up frame: clear, the picture by layout, the loading sign when asked.
    Image Frame(const char* picture, int layout, bool sign) {
        InitDeviceRenderStates();
        EXPECT_TRUE(device->BeginScene());
        ID::DrawingEnabled = true;
        ID::Clear(IM_CLEAR_COLOUR | IM_CLEAR_DEPTH);
        DrawFullScreenPicture(picture, layout);
        if (sign) DrawLoadingScreen();
        ID::DrawingEnabled = false;
        device->EndScene();
        Image img;
        EXPECT_TRUE(device->ReadBackBuffer(img));
        return img;
    }

    void SaveOnFailure(const Image& img, const char* name) {
        if (::testing::Test::HasFailure()) WritePng(std::string(KELV_BINARY_DIR) + "/" + name, img);
    }
};

TEST_F(StartupFrames, SplashShowsTheStudioMarkWithTheLoadingSign) {
    const Image img = Frame("GUI/tollbeck.BMP", 0, true);
    ASSERT_EQ(img.width, W);
    // Layout 0 covers x -1..1 of the 4:3 screen: pixels 64 to 448; outside it the clear colour.
    const Rgb side = PixelRgb(img, 20, H / 2);
    EXPECT_EQ(side.r + side.g + side.b, 0);
    // The backdrop near the picture's corner is a dark blue.
    const Rgb corner = PixelRgb(img, 80, 20);
    EXPECT_GT(corner.b, corner.r);
    EXPECT_LT(corner.r + corner.g + corner.b, 200);
    // The ring and bell are gold: red above blue, and bright.
    int gold = 0;
    for (int y = 60; y < 260; y += 4)
        for (int x = 150; x < 362; x += 4) {
            const Rgb p = PixelRgb(img, x, y);
            gold += p.r > 150 && p.r > p.b + 60;
        }
    EXPECT_GT(gold, 200) << "too little gold in the mark";
    // The loading sign in the bottom-right corner (from x = 0.8 of the width, y = 0.8 of the height)
    // is opaque in its middle and lets the clear colour through at its corner.
    const Rgb sign = PixelRgb(img, W - W / 20, H - H / 10);
    EXPECT_GT(sign.r + sign.g + sign.b, 150);
    const Rgb signCorner = PixelRgb(img, W - 2, H - 2);
    EXPECT_LT(signCorner.r + signCorner.g + signCorner.b, 30);
    SaveOnFailure(img, "startup_splash_failed.png");
}

TEST_F(StartupFrames, TitleIsADuskSkyOverSandFittedToTheWidth) {
    const Image img = Frame("GUI/titleimage3.png", 6, false);
    ASSERT_EQ(img.width, W);
    // Layout 6 keeps the 2:1 picture across the full width: rows 64 to 320; black above and below.
    const Rgb above = PixelRgb(img, W / 2, 20);
    EXPECT_EQ(above.r + above.g + above.b, 0);
    const Rgb sky = PixelRgb(img, W / 2, 72);
    EXPECT_GT(sky.b, sky.r) << "the top of the picture should be the evening sky";
    // Between the palms and the caravan, above where the sand fades out under the menu.
    const Rgb sand = PixelRgb(img, W / 4, 250);
    EXPECT_GT(sand.r, sand.b + 40) << "the lower part of the picture should be sand";
    SaveOnFailure(img, "startup_title_failed.png");
}

} // namespace
