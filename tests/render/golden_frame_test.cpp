// One frame through the real OpenGL device, headless: a full-screen picture and the loading sign
// drawn the way the start-up frames draw them, then the fade veil the way the running game draws
// it; the back buffer is read and sampled pixels are compared with a small tolerance. On failure
// the frame is written as a PNG.

#include <gtest/gtest.h>

#include <string>

#include "render/gl_frame_fixture.h"
#include "render/image_fixture.h"

namespace ID = ImmediateDraw;

namespace {

using GoldenFrame = GlFrameTest;

TEST_F(GoldenFrame, PictureLoadingSignAndFade) {
    constexpr int W = 256, H = 192; // 4:3
    // The device is made the way the program makes it: the framework's window and GL device.
    ASSERT_NO_FATAL_FAILURE(OpenFrame(W, H, "golden frame"));
    ASSERT_EQ(device->BackBufferWidth(), W);

    // The picture: its bottom half red on the left and blue on the right, its top half white.
    MemoryFiles files;
    files.files["GUI/Picture.BMP"] = MakeBmp(64, 64, [](int x, int row) -> Bgr {
        if (row >= 32) return {255, 255, 255};
        return x < 32 ? Bgr{0, 0, 255} : Bgr{255, 0, 0};
    });
    files.files["GUI/Loading.BMP"] = SolidBmp(16, 16, {0, 255, 0});
    files.files["GUI/Loading_A.BMP"] = SolidBmp(16, 16, {255, 255, 255});

    // As a start-up frame draws: the reset's default states (depth test, clockwise culling) and no
    // 2D states, so a picture wound the wrong way or drawn behind the depth would vanish.
    InitDeviceRenderStates();
    ASSERT_TRUE(device->BeginScene());
    ID::DrawingEnabled = true;
    ID::Clear(IM_CLEAR_COLOUR | IM_CLEAR_DEPTH);
    DrawFullScreenPicture("GUI/Picture.BMP", 0);
    DrawLoadingScreen();
    // The veil is drawn as the running game draws it: after the 2D states, whose modulated alpha
    // gives the untextured quad its colour's opacity.
    Set2DRenderStates();
    DrawFadeOverlay(0.5f);
    ID::DrawingEnabled = false;
    device->EndScene();

    Image frame;
    ASSERT_TRUE(device->ReadBackBuffer(frame));
    ASSERT_EQ(frame.width, W);
    ASSERT_EQ(frame.height, H);

    // Layout 0 covers x -1..1 of -4/3..4/3: pixels 32 to 224. The sign covers the bottom-right
    // 0.4 x 0.4 units: x from 217.6, y from 153.6. The veil halves everything.
    const ExpectedPixel expected[] = {
        {"picture bottom left (red)", 80, 150, 128, 0, 0},
        {"picture bottom right (blue)", 176, 150, 0, 0, 128},
        {"picture top (white)", 128, 40, 128, 128, 128},
        {"left of the picture (clear)", 12, 96, 0, 0, 0},
        {"loading sign (green)", 240, 180, 0, 128, 0},
        {"above the sign, right of the picture", 240, 60, 0, 0, 0},
    };
    if (!CheckPixels(frame, expected, 4))
        WritePng(std::string(KELV_BINARY_DIR) + "/golden_frame_failed.png", frame);
}

// With the interface hidden the running game draws the veil straight after the scene, without
// the 2D states: culling of the other winding, a depth buffer nearer than the veil and a stage
// that shows the (absent) texture white must not hide or whiten it.
TEST_F(GoldenFrame, FadeAfterTheSceneWithoutThe2DStates) {
    constexpr int W = 128, H = 96;
    ASSERT_NO_FATAL_FAILURE(OpenFrame(W, H, "golden fade"));

    MemoryFiles files;
    files.files["GUI/Red.BMP"] = SolidBmp(8, 8, {0, 0, 255});

    InitDeviceRenderStates();
    ASSERT_TRUE(device->BeginScene());
    ID::DrawingEnabled = true;
    ID::Clear(IM_CLEAR_COLOUR | IM_CLEAR_DEPTH);
    DrawFullScreenPicture("GUI/Red.BMP", 0);
    // What a scene pass may leave behind.
    ID::CullFace(IM_CULL_CCW);
    device->Clear(ClearFlag::ZBuffer, 0, 0.0f, 0);
    ID::DepthFunc(IM_DEPTH_LEQUAL);
    device->SetTextureStageState(0, TextureStageState::ColorOp, uint32_t(TextureOp::SelectArg1));
    device->SetTextureStageState(0, TextureStageState::ColorArg1, uint32_t(TextureArg::Texture));
    *ID::WorldTop() = MatrixTranslation(0, 0, 50);
    DrawFadeOverlay(0.5f);
    ID::DrawingEnabled = false;
    device->EndScene();

    Image frame;
    ASSERT_TRUE(device->ReadBackBuffer(frame));
    const ExpectedPixel veiled[] = {{"veiled red", W / 2, H / 2, 128, 0, 0}};
    if (!CheckPixels(frame, veiled, 4))
        WritePng(std::string(KELV_BINARY_DIR) + "/golden_fade_failed.png", frame);
}

} // namespace
