// The shipped fonts on screen: a marked-up paragraph drawn with both faces through the real OpenGL
// device over a dark backdrop. Checks properties of the frame (light text where the lines are,
// colour tags colouring their words, clear space below the paragraph), not exact pixels; a failing
// frame is written as a PNG beside the build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/pak_file.h"
#include "render/font.h"
#include "render/font_face.h"
#include "render/gl_frame_fixture.h"

namespace ID = ImmediateDraw;

namespace {

class ShippedText : public GlFrameTest {
protected:
    static constexpr int W = 640, H = 480;

    void SetUp() override {
        ASSERT_TRUE(PakUseFile(KELV_PACK_FILE)) << GetPakFile().LastError();
        ASSERT_NO_FATAL_FAILURE(OpenFrame(W, H, "text frame"));
        ASSERT_TRUE(normal0.Load("Fonts/Normal0.Fnt"));
        ASSERT_TRUE(normal1.Load("Fonts/Normal1.Fnt"));
        Font::ResetState();
        Font::SetFaces(&normal0, &normal1);
        Font::setfont(handler->LoadFile("Fonts/Normal.bmp"));
    }
    void TearDown() override {
        Font::ResetState();
        Font::SetFaces(nullptr, nullptr);
        GlFrameTest::TearDown();
    }

    Image Frame(const char* text, double size) {
        InitDeviceRenderStates();
        EXPECT_TRUE(device->BeginScene());
        ID::DrawingEnabled = true;
        ID::ClearColour(0.05f, 0.05f, 0.12f, 1.0f);
        ID::Clear(IM_CLEAR_COLOUR | IM_CLEAR_DEPTH);
        // The 2D layer: the base projection with the world pushed one unit into the screen.
        ID::LoadIdentity();
        ID::Translate(0.0f, 0.0f, 1.0f);
        Set2DRenderStates();
        ID::ColourARGB(0xFFFFFFFFu);
        const double aspect = double(UIVirtualSize.x) / UIVirtualSize.y;
        Font::DrawWrapped(text, -aspect + 0.1, 0.8, size, 2 * aspect - 0.2);
        ID::DrawingEnabled = false;
        device->EndScene();
        Image img;
        EXPECT_TRUE(device->ReadBackBuffer(img));
        return img;
    }

    // Pixels in the band of rows [y0, y1) brighter than the backdrop, and how many of those are red.
    static void CountInk(const Image& img, int y0, int y1, int& light, int& red) {
        light = red = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < img.width; ++x) {
                const Rgb p = PixelRgb(img, x, y);
                if (p.r + p.g + p.b > 250) ++light;
                if (p.r > 150 && p.g < 90 && p.b < 90) ++red;
            }
    }

    CFontFace normal0, normal1;
};

TEST_F(ShippedText, ParagraphWithMarkupReadsOnScreen) {
    // 22-pixel interface text: the first face.
    const double size = 2.0 * 22 / UIVirtualSize.y;
    const Image img = Frame(
        "Caravans leave <#F22>Qasr Dunes<#> at dawn, laden with dates, spices and "
        "carpets for the markets of the east. <@18> <|60>",
        size);
    ASSERT_EQ(img.width, W);
    int light = 0, red = 0;
    // The first line sits just below the top of the screen (y = 0.8 is row 48 of 480).
    CountInk(img, 20, 60, light, red);
    EXPECT_GT(light, 400) << "too little text in the first line";
    EXPECT_GT(red, 40) << "the colour tag did not colour its words";
    // Below the paragraph the backdrop is untouched.
    CountInk(img, 300, 480, light, red);
    EXPECT_EQ(light, 0);
    if (::testing::Test::HasFailure())
        WritePng(std::string(KELV_BINARY_DIR) + "/text_frame_failed.png", img);
    if (std::getenv("KELV_KEEP_FRAMES"))
        WritePng(std::string(KELV_BINARY_DIR) + "/text_frame.png", img);
}

TEST_F(ShippedText, LargeTextUsesTheSecondFace) {
    // Twice the size from the second face: about four times the ink of the same word at 22 pixels.
    int smallInk = 0, largeInk = 0, red = 0;
    const Image small = Frame("Kelvarine", 2.0 * 22 / UIVirtualSize.y);
    CountInk(small, 0, 120, smallInk, red);
    const Image large = Frame("Kelvarine", 2.0 * 44 / UIVirtualSize.y);
    CountInk(large, 0, 120, largeInk, red);
    EXPECT_GT(smallInk, 50);
    EXPECT_GT(largeInk, 5 * smallInk / 2);
    if (std::getenv("KELV_KEEP_FRAMES"))
        WritePng(std::string(KELV_BINARY_DIR) + "/text_frame_large.png", large);
}

} // namespace
