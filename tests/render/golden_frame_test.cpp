// One frame through the real OpenGL device, headless: a full-screen picture and the loading sign
// drawn the way the start-up frames draw them, then the fade veil the way the running game draws
// it; the back buffer is read and sampled pixels are compared with a small tolerance. On failure
// the frame is written as a PNG.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/app/framework.h"
#include "render/image_fixture.h"
#include "render/immediate_draw.h"
#include "render/screen_layers.h"
#include "render/textures.h"
#include "shell/ui_scale.h"

namespace ID = ImmediateDraw;

namespace {

struct Expect {
    const char* what;
    int x, y;        // pixel, from the top left
    uint8_t r, g, b; // expected colour
};

TEST(GoldenFrame, PictureLoadingSignAndFade) {
    constexpr int W = 256, H = 192; // 4:3
    // The device is made the way the program makes it: the framework's window and GL device.
    char prog[] = "golden", windowed[] = "-windowed", quiet[] = "-noerrormsgboxes";
    char* argv[] = {prog, windowed, quiet};
    ASSERT_TRUE(FrameworkInit(3, argv, true, false));
    ASSERT_TRUE(FrameworkCreateWindow("golden frame"));
    ASSERT_TRUE(FrameworkCreateDevice(-1, true, W, H));
    Device* device = FrameworkGetDevice();
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->BackBufferWidth(), W);

    // The picture: its bottom half red on the left and blue on the right, its top half white.
    MemoryFiles files;
    files.files["GUI/Picture.BMP"] = MakeBmp(64, 64, [](int x, int row) -> Bgr {
        if (row >= 32) return {255, 255, 255};
        return x < 32 ? Bgr{0, 0, 255} : Bgr{255, 0, 0};
    });
    files.files["GUI/Loading.BMP"] = SolidBmp(16, 16, {0, 255, 0});
    files.files["GUI/Loading_A.BMP"] = SolidBmp(16, 16, {255, 255, 255});

    ID::ResetForTests();
    ID::SetDevice(device);
    ID::Init();
    UpdateUIScale(W, H);
    auto handler = std::make_unique<Texturehandler>(device);
    Texturehandler::SetInstance(handler.get());
    ResetScreenLayers();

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
    const Expect expected[] = {
        {"picture bottom left (red)", 80, 150, 128, 0, 0},
        {"picture bottom right (blue)", 176, 150, 0, 0, 128},
        {"picture top (white)", 128, 40, 128, 128, 128},
        {"left of the picture (clear)", 12, 96, 0, 0, 0},
        {"loading sign (green)", 240, 180, 0, 128, 0},
        {"above the sign, right of the picture", 240, 60, 0, 0, 0},
    };
    bool allMatch = true;
    for (const Expect& e : expected) {
        const uint32_t p = frame.Pixel(e.x, e.y);
        const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
        const bool ok = std::abs(r - e.r) <= 4 && std::abs(g - e.g) <= 4 && std::abs(b - e.b) <= 4;
        EXPECT_TRUE(ok) << e.what << ": got " << r << "," << g << "," << b << " expected " << int(e.r) << ","
                        << int(e.g) << "," << int(e.b);
        allMatch = allMatch && ok;
    }
    if (!allMatch) WritePng(std::string(KELV_BINARY_DIR) + "/golden_frame_failed.png", frame);

    Texturehandler::SetInstance(nullptr);
    handler.reset(); // textures go before their device
    ID::ResetForTests();
    ResetUIScale();
    ResetScreenLayers();
    FrameworkShutdown();
}

// With the interface hidden the running game draws the veil straight after the scene, without
// the 2D states: culling of the other winding, a depth buffer nearer than the veil and a stage
// that shows the (absent) texture white must not hide or whiten it.
TEST(GoldenFrame, FadeAfterTheSceneWithoutThe2DStates) {
    constexpr int W = 128, H = 96;
    char prog[] = "golden", windowed[] = "-windowed", quiet[] = "-noerrormsgboxes";
    char* argv[] = {prog, windowed, quiet};
    ASSERT_TRUE(FrameworkInit(3, argv, true, false));
    ASSERT_TRUE(FrameworkCreateWindow("golden fade"));
    ASSERT_TRUE(FrameworkCreateDevice(-1, true, W, H));
    Device* device = FrameworkGetDevice();
    ASSERT_NE(device, nullptr);

    MemoryFiles files;
    files.files["GUI/Red.BMP"] = SolidBmp(8, 8, {0, 0, 255});
    ID::ResetForTests();
    ID::SetDevice(device);
    ID::Init();
    UpdateUIScale(W, H);
    auto handler = std::make_unique<Texturehandler>(device);
    Texturehandler::SetInstance(handler.get());
    ResetScreenLayers();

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
    const uint32_t p = frame.Pixel(W / 2, H / 2);
    const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
    const bool ok = std::abs(r - 128) <= 4 && g <= 4 && b <= 4;
    EXPECT_TRUE(ok) << "veiled red is " << r << "," << g << "," << b;
    if (!ok) WritePng(std::string(KELV_BINARY_DIR) + "/golden_fade_failed.png", frame);

    Texturehandler::SetInstance(nullptr);
    handler.reset();
    ID::ResetForTests();
    ResetUIScale();
    ResetScreenLayers();
    FrameworkShutdown();
}

} // namespace
