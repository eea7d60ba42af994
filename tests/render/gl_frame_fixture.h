#pragma once
// Frames through the real OpenGL device, headless: the window and device made the way the program
// makes them, the immediate drawer on that device at the interface scale of its size, and a
// texture handler; then checks on pixels of the back buffer. Used by the render tests and by the
// pack validator's on-screen checks of what ships.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "platform/app/framework.h"
#include "render/immediate_draw.h"
#include "render/screen_layers.h"
#include "render/textures.h"
#include "shell/ui_scale.h"

struct Rgb {
    int r, g, b;
};

inline Rgb PixelRgb(const Image& img, int x, int y) {
    const uint32_t p = img.Pixel(x, y);
    return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
}

// A colour a frame should show at a pixel (from the top left), and what the pixel stands for.
struct ExpectedPixel {
    const char* what;
    int x, y;
    uint8_t r, g, b;
};

// Expects each pixel within `tolerance` of its colour in every channel; true when all are.
inline bool CheckPixels(const Image& frame, std::span<const ExpectedPixel> expected,
                        int tolerance) {
    bool allMatch = true;
    for (const ExpectedPixel& e : expected) {
        const Rgb p = PixelRgb(frame, e.x, e.y);
        const bool ok = std::abs(p.r - e.r) <= tolerance && std::abs(p.g - e.g) <= tolerance &&
                        std::abs(p.b - e.b) <= tolerance;
        EXPECT_TRUE(ok) << e.what << ": got " << p.r << "," << p.g << "," << p.b << " expected "
                        << int(e.r) << "," << int(e.g) << "," << int(e.b);
        allMatch = allMatch && ok;
    }
    return allMatch;
}

// One window and device for one test, all undone afterwards so the next test starts clean.
class GlFrameTest : public ::testing::Test {
protected:
    // A step that fails fails the test; call it under ASSERT_NO_FATAL_FAILURE.
    void OpenFrame(int width, int height, const char* title) {
        char prog[] = "frames", windowed[] = "-windowed", quiet[] = "-noerrormsgboxes";
        char* argv[] = {prog, windowed, quiet};
        ASSERT_TRUE(FrameworkInit(3, argv, true, false));
        ASSERT_TRUE(FrameworkCreateWindow(title));
        ASSERT_TRUE(FrameworkCreateDevice(-1, true, width, height));
        device = FrameworkGetDevice();
        ASSERT_NE(device, nullptr);
        ImmediateDraw::ResetForTests();
        ImmediateDraw::SetDevice(device);
        ImmediateDraw::Init();
        UpdateUIScale(width, height);
        handler = std::make_unique<Texturehandler>(device);
        Texturehandler::SetInstance(handler.get());
        ResetScreenLayers();
    }

    void TearDown() override {
        Texturehandler::SetInstance(nullptr);
        handler.reset(); // textures go before their device
        ImmediateDraw::ResetForTests();
        ResetUIScale();
        ResetScreenLayers();
        FrameworkShutdown();
    }

    Device* device = nullptr;
    std::unique_ptr<Texturehandler> handler;
};
