// A town's land on screen: an oasis cell synthesised, its tiles built from the shipped ground
// textures and drawn from the location camera's home pose through the real OpenGL device, with the
// shipped effect and with the fixed-function path. Checks properties of the frame (ground over the
// whole lower screen, warm desert colours, lit and shaded slopes, both forms alike), not exact
// pixels. A failing frame is written as a PNG beside the build; KELV_KEEP_FRAMES=1 keeps them all.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/pak_file.h"
#include "render/camera.h"
#include "render/gl_frame_fixture.h"
#include "render/land_grid.h"
#include "render/render_flags.h"
#include "render/renderer.h"
#include "render/screen_layers.h"
#include "world/world_map.h"

namespace ID = ImmediateDraw;

namespace {

constexpr uint32_t kSkyColour = 0xFF8AA8C8u;

class LandFrame : public GlFrameTest {
protected:
    static constexpr int W = 512, H = 384; // 4:3

    void SetUp() override {
        ASSERT_TRUE(PakUseFile(KELV_PACK_FILE)) << GetPakFile().LastError();
        ASSERT_NO_FATAL_FAILURE(OpenFrame(W, H, "land frame"));
        renderer = std::make_unique<CRenderer>(); // the shipped effect
        ASSERT_NE(GetEffect(), nullptr);
        grid = GetLandGrid();
        grid->SelectCell(TERRAIN_OASIS, 1234);
        grid->layerTextures.fill(-1); // slots of this test's texture list
        grid->LoadTextures();
        cam.Reset(false);
    }
    void TearDown() override {
        grid->ReleaseChunks(); // the chunks go with their device
        grid->layerTextures.fill(-1);
        TerrainRebuildRequested = true;
        ShadersEnabled = true;
        renderer.reset(); // takes the registered texture handler with it
        (void)handler.release();
        GlFrameTest::TearDown();
    }

    Image Frame(bool shaders) {
        ShadersEnabled = shaders;
        InitDeviceRenderStates();
        EXPECT_TRUE(device->BeginScene());
        ID::DrawingEnabled = true;
        ID::ClearColour(float(kSkyColour >> 16 & 255) / 255.0f,
                        float(kSkyColour >> 8 & 255) / 255.0f, float(kSkyColour & 255) / 255.0f,
                        1.0f);
        ID::Clear(IM_CLEAR_COLOUR | IM_CLEAR_DEPTH);
        SetSceneProjection();
        SetCameraViewTransform(cam);
        grid->DrawTerrain();
        EndSceneTransforms();
        ID::DrawingEnabled = false;
        device->EndScene();
        Image img;
        EXPECT_TRUE(device->ReadBackBuffer(img));
        return img;
    }

    void Keep(const Image& img, const char* name) {
        const char* keep = std::getenv("KELV_KEEP_FRAMES");
        if (::testing::Test::HasFailure() || (keep && *keep == '1'))
            WritePng(std::string(KELV_BINARY_DIR) + "/" + name, img);
    }

    struct Summary {
        int ground = 0, warm = 0, pixels = 0;
        double brightness = 0;
        int darkest = 765, brightest = 0;
    };
    // The lower two thirds of the frame, where the home pose shows only land.
    static Summary Summarise(const Image& img) {
        Summary s;
        const Rgb sky{int(kSkyColour >> 16 & 255), int(kSkyColour >> 8 & 255),
                      int(kSkyColour & 255)};
        for (int y = H / 3; y < H; y += 2)
            for (int x = 0; x < W; x += 2) {
                const Rgb p = PixelRgb(img, x, y);
                ++s.pixels;
                const int sum = p.r + p.g + p.b;
                if (std::abs(p.r - sky.r) + std::abs(p.g - sky.g) + std::abs(p.b - sky.b) > 12)
                    ++s.ground;
                if (p.r >= p.b) ++s.warm;
                s.brightness += sum / 3.0;
                s.darkest = std::min(s.darkest, sum);
                s.brightest = std::max(s.brightest, sum);
            }
        s.brightness /= s.pixels;
        return s;
    }

    std::unique_ptr<CRenderer> renderer;
    CLandGrid* grid = nullptr;
    CLocCam cam;
};

TEST_F(LandFrame, OasisLandFromTheHomePoseWithAndWithoutShaders) {
    const Image lit = Frame(true);
    const Image baked = Frame(false);
    const Summary a = Summarise(lit), b = Summarise(baked);
    for (const Summary* s : {&a, &b}) {
        const char* form = s == &a ? "effect" : "fixed function";
        // Ground everywhere below the horizon band: no holes, no culled tiles.
        EXPECT_EQ(s->ground, s->pixels) << form;
        // A warm desert palette: red at least blue almost everywhere.
        EXPECT_GT(s->warm, s->pixels * 9 / 10) << form;
        // Neither washed out nor black, with light and shade on the slopes.
        EXPECT_GT(s->brightness, 70.0) << form;
        EXPECT_LT(s->brightness, 210.0) << form;
        EXPECT_GT(s->brightest - s->darkest, 150) << form;
    }
    // Both forms light the land alike.
    EXPECT_NEAR(a.brightness, b.brightness, 40.0);
    Keep(lit, "land_frame_effect.png");
    Keep(baked, "land_frame_fixed.png");
}

} // namespace
