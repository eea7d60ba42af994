// The effect and the render context on the real OpenGL device, headless: the shipped effect file
// compiles, a GLSL error is reported on standard output and leaves no effect, and one golden frame
// (the sky layers, a star drawn by the effect, and a paragraph of marked-up text) is compared with
// a small tolerance. On failure the frame is written as a PNG.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/app/framework.h"
#include "platform/gfx/effect.h"
#include "render/font.h"
#include "render/font_face.h"
#include "render/gl_frame_fixture.h"
#include "render/image_fixture.h"
#include "render/immediate_draw.h"
#include "render/particles.h"
#include "render/render_flags.h"
#include "render/renderer.h"
#include "shipped_text.h"
#include "render/screen_layers.h"
#include "render/textures.h"
#include "shell/ui_scale.h"
#include "world/game_clock.h"

namespace ID = ImmediateDraw;

namespace {

constexpr int W = 256, H = 192;

// One window and GL device for every test here.
class RendererGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char prog[] = "renderer_gl", windowed[] = "-windowed", quiet[] = "-noerrormsgboxes";
        char* argv[] = {prog, windowed, quiet};
        ok = FrameworkInit(3, argv, true, false) && FrameworkCreateWindow("renderer") &&
             FrameworkCreateDevice(-1, true, W, H);
    }
    static void TearDownTestSuite() { FrameworkShutdown(); }

    void SetUp() override {
        ASSERT_TRUE(ok);
        device = FrameworkGetDevice();
        ASSERT_NE(device, nullptr);
        ID::ResetForTests();
        ID::SetDevice(device);
        ID::Init();
        UpdateUIScale(W, H);
        ShadersEnabled = true;
        ShadowPassActive = false;
    }
    void TearDown() override {
        ID::ResetForTests();
        ResetUIScale();
        ResetScreenLayers();
    }

    static inline bool ok = false;
    Device* device = nullptr;
};

TEST_F(RendererGl, ShippedEffectCompilesWithEveryTechnique) {
    EffectResult result = EffectResult::Failed;
    std::string errors;
    auto fx = Effect::Create(device, ShippedEffectText(), &result, &errors);
    ASSERT_NE(fx, nullptr) << EffectResultWord(result) << "\n" << errors;
    for (const char* name :
         {"RenderStar", "RenderStarB", "RenderBeam", "RenderBuild", "RenderBuildA", "RenderShadowB",
          "RenderPostExtract", "RenderPostGaussianH", "RenderPostGaussianV", "RenderPostCombine",
          "RenderPtcl", "BumpTile", "RenderShadow", "RenderWater", "MapFog", "BMap", "BRim",
          "Roads"})
        EXPECT_GE(fx->GetTechniqueByName(name), 0) << name;
}

TEST_F(RendererGl, GlslErrorIsReportedAndLeavesNoEffect) {
    const std::string broken =
        "fx 1\nparam vec4 tint;\n"
        "glsl vertex VS { void main() { gl_Position = vec4(a_Position, 1.0); } }\n"
        "glsl fragment PS { void main() { fx_Output(tint * undeclaredThing); } }\n"
        "technique T { pass P { vertex = VS; fragment = PS; } }\n";
    testing::internal::CaptureStdout();
    const bool made = CRenderer::CreateEffect(broken);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(made);
    EXPECT_EQ(GetEffect(), nullptr);
    EXPECT_EQ(out.rfind("failed\n", 0), 0u) << out;
    EXPECT_NE(out.find("fragment PS"), std::string::npos) << out;
    EXPECT_NE(out.find("undeclaredThing"), std::string::npos) << out; // the GLSL info log follows
}

// The fixture font: every printable character is a solid block 0.5 em wide and 0.7 em high,
// cut from the white middle of the font texture.
std::vector<uint8_t> BlockFont() {
    std::vector<FontGlyph> glyphs;
    for (int c = 32; c < 127; ++c) {
        FontGlyph g;
        g.code = c;
        g.advance = 0.5f;
        if (c != ' ') {
            g.x0 = 0.05f, g.y0 = 0.0f, g.x1 = 0.45f, g.y1 = 0.7f;
            g.u0 = 0.25f, g.v0 = 0.75f, g.u1 = 0.75f, g.v1 = 0.25f;
        }
        glyphs.push_back(g);
    }
    FontSymbol symbols[kFontSymbolCount];
    return CFontFace::Encode(glyphs, symbols);
}

TEST_F(RendererGl, GoldenFrameTextOverTheSky) {
    // Sky: plain blue; horizon: an opaque green lower quarter under a clear top (rows bottom first).
    MemoryFiles files;
    files.files["Clouds/s.BMP"] = SolidBmp(16, 16, {255, 0, 0});
    std::vector<uint8_t> rgba(size_t(16 * 16 * 4), 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &rgba[size_t((y * 16 + x) * 4)];
            if (y >= 12) { // the picture's bottom rows (PNG rows are stored top first)
                p[1] = 160;
                p[3] = 255;
            }
        }
    files.files["Clouds/dl.png"] = EncodePngRgba(rgba.data(), 16, 16);
    files.files["Fonts/Normal.bmp"] = SolidBmp(16, 16, {255, 255, 255});
    files.files["Fonts/Normal_A.BMP"] = SolidBmp(16, 16, {255, 255, 255});

    // The context as start-up makes it, after the texture handler; the pack is absent here, so the
    // effect comes from the source tree and the fonts from the fixture.
    auto* handler = new Texturehandler(device);
    Texturehandler::SetInstance(handler);
    auto renderer = std::make_unique<CRenderer>();
    ASSERT_TRUE(CRenderer::CreateEffect(ShippedEffectText()));
    CFontFace face;
    ASSERT_TRUE(face.LoadFromBytes(BlockFont(), "block"));
    Font::ResetState();
    Font::SetFaces(&face, &face);
    Font::setfont(handler->Load("Fonts/Normal.bmp", false));
    const int sky = handler->LoadCached("Clouds/s.BMP");
    const int horizon = handler->LoadCached("Clouds/dl.png");
    ResetGameClockState(); // the sky turns with the slow clock: keep it at 0

    InitDeviceRenderStates();
    ASSERT_TRUE(device->BeginScene());
    ID::DrawingEnabled = true;
    ID::Clear(IM_CLEAR_COLOUR | IM_CLEAR_DEPTH);
    // The location view's order: scene projection and view, the sky, then the scene and the 2D layer.
    SetSceneProjection();
    SetViewTransform(1);
    // Look along +x with z up: the horizon line crosses the middle of the screen.
    *ID::ViewTop() = MatrixLookAtLH({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    DrawSkyLayers(sky, horizon);
    // One star in the middle of the view, drawn by the effect; no leaf texture samples white.
    ID::MatrixMode(IM_WORLD);
    renderer->AddStar({{5, 0, 0}, 0xFFFF0000u, 6.0f});
    renderer->DrawStars();
    // A green particle below it, drawn by the effect the way the town view's last step draws.
    ClearParticles();
    ParticleNode* particle = NewParticle(GetParticleList(0));
    particle->position = Vec3(5, 0, -1.2f);
    particle->life = 10.0f;
    particle->startSize = particle->endSize = 4.0f;
    particle->colour = 0xFF00FF00u;
    GetParticleList(0).texture = -1; // no smoke texture: samples white
    DrawSceneParticles();
    ClearParticles();
    EndSceneTransforms();

    ID::LoadIdentity();
    ID::Translate(0.0f, 0.0f, 1.0f);
    Set2DRenderStates();
    ID::ColourARGB(0xFFFFFFFFu);
    // Wrapped at one unit (96 pixels): the yellow word goes to the second line.
    Font::DrawWrapped("<#F00>REDREDRED<#> <#FF0>YELLOW<#> white", -1.2, 0.8, 0.15, 1.0);
    ID::DrawingEnabled = false;
    device->EndScene();

    Image frame;
    ASSERT_TRUE(device->ReadBackBuffer(frame));
    const ExpectedPixel expected[] = {
        {"sky, dimmed while shaders are on", 128, 30, 0, 0, 160},
        {"horizon silhouette", 128, 170, 0, 160, 0},
        {"star drawn by the effect", 128, 96, 255, 0, 0},
        {"particle drawn by the effect", 128, 140, 0, 255, 0},
        {"first line, red", 16, 18, 255, 0, 0},
        {"last letter of the first line, red", 74, 18, 255, 0, 0},
        {"left of the text, sky", 5, 18, 0, 0, 160},
        {"second line, yellow", 16, 28, 255, 255, 0},
        {"after the colour pops, white", 66, 28, 255, 255, 255},
        {"after the last word, sky", 100, 28, 0, 0, 160},
    };
    const bool allMatch = CheckPixels(frame, expected, 6);
    if (!allMatch || std::getenv("KELV_KEEP_FRAMES"))
        WritePng(std::string(KELV_BINARY_DIR) + "/renderer_golden_frame.png", frame);

    renderer.reset(); // with the effect and the texture handler
    Font::SetFaces(nullptr, nullptr);
    Font::ResetState();
}

} // namespace
