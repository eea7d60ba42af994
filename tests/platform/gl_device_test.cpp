// Headless drawing through the real OpenGL back end (SDL's offscreen driver, EGL on llvmpipe).
// A failing comparison writes the captured frame as a PNG under <build>/test-output/.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/app/framework.h"
#include "platform/gfx/gl_device.h"

namespace {

struct CtnVertex {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t kCtnFvf = Fvf::XYZ | Fvf::Normal | Fvf::Diffuse | Fvf::Tex1;

struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
};
constexpr uint32_t kScreenFvf = Fvf::XYZRHW | Fvf::Diffuse;

constexpr int kSize = 64;

class GlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char prog[] = "test", w[] = "-windowed", nb[] = "-noerrormsgboxes";
        char* argv[] = {prog, w, nb};
        ASSERT_TRUE(FrameworkInit(3, argv, true, false));
        ASSERT_TRUE(FrameworkCreateWindow("gl device test"));
        ASSERT_TRUE(FrameworkCreateDevice(-1, true, kSize, kSize));
        dev = FrameworkGetDevice();
        ASSERT_NE(dev, nullptr);
        ASSERT_EQ(dev->BackBufferWidth(), kSize);
        dev->SetRenderState(RenderState::Lighting, 0);
        dev->SetRenderState(RenderState::ZEnable, 0);
        dev->SetRenderState(RenderState::CullMode, uint32_t(Cull::None));
        dev->SetFVF(kCtnFvf);
        ASSERT_TRUE(dev->BeginScene());
    }
    void TearDown() override { FrameworkShutdown(); }

    Image Capture() {
        Image img;
        EXPECT_TRUE(dev->ReadBackBuffer(img));
        return img;
    }

    // Compares a pixel channel by channel within tol; on a mismatch saves the frame once.
    void ExpectPixel(const Image& img, int x, int y, uint32_t argb, int tol = 3) {
        const uint32_t got = img.Pixel(x, y);
        bool ok = true;
        for (int shift : {0, 8, 16, 24})
            ok = ok && std::abs(int((got >> shift) & 255) - int((argb >> shift) & 255)) <= tol;
        EXPECT_TRUE(ok) << "pixel (" << x << "," << y << ") is " << std::hex << got << ", expected "
                        << argb;
        if (!ok && !saved_) {
            saved_ = true;
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            const std::filesystem::path dir =
                std::filesystem::path(KELV_BINARY_DIR) / "test-output";
            std::filesystem::create_directories(dir);
            WritePng((dir / (std::string(info->name()) + ".png")).string(), img);
        }
    }

    // A quad in clip space (identity transforms), corners given top-left first.
    void Quad(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.5f) {
        const CtnVertex v[4] = {{x0, y0, z, 0, 0, -1, colour, 0, 0},
                                {x1, y0, z, 0, 0, -1, colour, 1, 0},
                                {x0, y1, z, 0, 0, -1, colour, 0, 1},
                                {x1, y1, z, 0, 0, -1, colour, 1, 1}};
        dev->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(CtnVertex));
    }

    Device* dev = nullptr;
    bool saved_ = false;
};

TEST_F(GlDeviceTest, ContextHasZeroToOneDepthAndCaps) {
    auto* gl = dynamic_cast<GlDevice*>(dev);
    ASSERT_NE(gl, nullptr);
    EXPECT_TRUE(gl->HasClipControl());
    EXPECT_GE(dev->Caps().pixelShaderMajor, 2);
    EXPECT_GE(dev->Caps().maxTextureWidth, 2048);
}

TEST_F(GlDeviceTest, ClearsAndDrawsATexturedQuadThroughTheFixedFunctionPath) {
    // 2 x 2 texture, row 0 at v = 0 (the top of the quad).
    auto tex = dev->CreateTexture(2, 2, 1, TextureUsage::None, Format::A8R8G8B8);
    ASSERT_TRUE(tex);
    const uint8_t texels[16] = {0,   0, 255, 255, 0,   255, 0,   255,  // red, green
                                255, 0, 0,   255, 255, 255, 255, 255}; // blue, white
    ASSERT_TRUE(tex->Upload(0, texels));
    dev->SetTexture(0, tex.get());
    dev->SetSamplerState(0, SamplerState::MinFilter, uint32_t(TexFilter::Point));
    dev->SetSamplerState(0, SamplerState::MagFilter, uint32_t(TexFilter::Point));

    dev->Clear(ClearFlag::Target | ClearFlag::ZBuffer, 0xFF202020, 1.0f, 0);
    Quad(-1, 1, 0, -1, 0xFFFFFFFF); // the left half of the screen
    const Image img = Capture();
    ExpectPixel(img, 8, 8, 0xFFFF0000);  // top-left texel: red
    ExpectPixel(img, 24, 8, 0xFF00FF00); // top-right: green
    ExpectPixel(img, 8, 56, 0xFF0000FF); // bottom-left: blue
    ExpectPixel(img, 24, 56, 0xFFFFFFFF);
    ExpectPixel(img, 48, 32, 0xFF202020); // the clear colour on the right

    // Diffuse modulates the texture.
    Quad(-1, 1, 0, -1, 0xFF808080);
    ExpectPixel(Capture(), 24, 56, 0xFF808080);
}

TEST_F(GlDeviceTest, BlendingAlphaTestAndUnboundTextureIsWhite) {
    dev->Clear(ClearFlag::Target, 0xFF0000FF, 1.0f, 0);
    // Alpha from texture x diffuse; with no texture bound the texture reads as opaque white.
    dev->SetTextureStageState(0, TextureStageState::AlphaOp, uint32_t(TextureOp::Modulate));
    dev->SetTextureStageState(0, TextureStageState::AlphaArg2, uint32_t(TextureArg::Diffuse));
    dev->SetRenderState(RenderState::AlphaBlendEnable, 1);
    dev->SetRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
    dev->SetRenderState(RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));
    Quad(-1, 1, 0, -1, 0x80FF0000); // half red over blue, no texture bound
    // Alpha test: a reference above the quad's alpha drops it.
    dev->SetRenderState(RenderState::AlphaTestEnable, 1);
    dev->SetRenderState(RenderState::AlphaFunc, uint32_t(Cmp::GreaterEqual));
    dev->SetRenderState(RenderState::AlphaRef, 129);
    Quad(0, 1, 1, -1, 0x80FF0000);
    dev->SetRenderState(RenderState::AlphaRef, 128); // equal passes
    Quad(0, 0, 1, -1, 0x80FF0000);
    const Image img = Capture();
    ExpectPixel(img, 16, 32, 0xBF80007F, 3); // alpha blends too: 0.5 * 0.5 + 1 * 0.5
    ExpectPixel(img, 48, 16, 0xFF0000FF);    // dropped
    ExpectPixel(img, 48, 48, 0xBF80007F, 3);
}

// The fixed-function program is built for each set of switches a draw uses; a state met again
// finds its program with the values it was given before, and takes the new ones.
TEST_F(GlDeviceTest, SwitchingStatesBackAndForthKeepsEachDrawsOwnValues) {
    dev->Clear(ClearFlag::Target, 0xFF000000, 1.0f, 0);
    auto colourOp = [&](TextureOp op, TextureArg arg1) {
        dev->SetTextureStageState(0, TextureStageState::ColorOp, uint32_t(op));
        dev->SetTextureStageState(0, TextureStageState::ColorArg1, uint32_t(arg1));
    };
    colourOp(TextureOp::SelectArg1, TextureArg::TFactor);
    dev->SetRenderState(RenderState::TextureFactor, 0xFFFF0000);
    Quad(-1, 1, 0, 0, 0xFFFFFFFF); // top left: the factor, red
    colourOp(TextureOp::Modulate, TextureArg::Texture);
    Quad(0, 1, 1, 0, 0xFF00FF00); // top right: white texture x green
    colourOp(TextureOp::SelectArg1, TextureArg::TFactor);
    dev->SetRenderState(RenderState::TextureFactor, 0xFF0000FF);
    Quad(-1, 0, 0, -1, 0xFFFFFFFF); // bottom left: the factor again, now blue
    // Fog: the quad lies at depth 0.5, past the fog's end.
    colourOp(TextureOp::Modulate, TextureArg::Texture);
    dev->SetRenderState(RenderState::FogEnable, 1);
    dev->SetRenderState(RenderState::FogColor, 0xFFFFFF00);
    dev->SetRenderState(RenderState::FogStart, FloatBits(0.0f));
    dev->SetRenderState(RenderState::FogEnd, FloatBits(0.25f));
    Quad(0, 0, 1, -1, 0xFFFFFFFF); // bottom right: yellow fog
    const Image img = Capture();
    ExpectPixel(img, 16, 16, 0xFFFF0000);
    ExpectPixel(img, 48, 16, 0xFF00FF00);
    ExpectPixel(img, 16, 48, 0xFF0000FF);
    ExpectPixel(img, 48, 48, 0xFFFFFF00);
}

TEST_F(GlDeviceTest, CullModesFollowScreenWinding) {
    // Top-left, top-right, bottom-left: clockwise on screen.
    const CtnVertex cw[3] = {{-1, 1, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                             {1, 1, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                             {-1, -1, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0}};
    struct Case {
        Cull mode;
        bool visible;
    } cases[] = {{Cull::None, true}, {Cull::CCW, true}, {Cull::CW, false}};
    for (const auto& c : cases) {
        dev->Clear(ClearFlag::Target, 0xFF000000, 1.0f, 0);
        dev->SetRenderState(RenderState::CullMode, uint32_t(c.mode));
        dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, cw, sizeof(CtnVertex));
        ExpectPixel(Capture(), 10, 10, c.visible ? 0xFFFFFFFF : 0xFF000000);
    }
}

TEST_F(GlDeviceTest, ScreenSpaceVerticesHitPixelCentresLikeTheGameExpects) {
    // A pretransformed square from -0.5 to 31.5 covers pixels 0..31 exactly.
    dev->Clear(ClearFlag::Target, 0xFF000000, 1.0f, 0);
    dev->SetFVF(kScreenFvf);
    const ScreenVertex v[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF},
                               {31.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF},
                               {-0.5f, 31.5f, 0.5f, 1, 0xFFFFFFFF},
                               {31.5f, 31.5f, 0.5f, 1, 0xFFFFFFFF}};
    dev->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(ScreenVertex));
    const Image img = Capture();
    ExpectPixel(img, 0, 0, 0xFFFFFFFF, 0);
    ExpectPixel(img, 31, 31, 0xFFFFFFFF, 0);
    ExpectPixel(img, 32, 31, 0xFF000000, 0);
    ExpectPixel(img, 31, 32, 0xFF000000, 0);
}

TEST_F(GlDeviceTest, ClearIgnoresMasksAndScissorButHonoursRects) {
    dev->SetRenderState(RenderState::ColorWriteEnable, 0);
    dev->SetRenderState(RenderState::ScissorTestEnable, 1);
    dev->SetScissorRect({0, 0, 4, 4});
    dev->Clear(ClearFlag::Target, 0xFFFF0000, 1.0f, 0);
    const Rect r{32, 0, 64, 32};
    dev->Clear(ClearFlag::Target, 0xFF00FF00, 1.0f, 0, std::span(&r, 1));
    const Image img = Capture();
    ExpectPixel(img, 10, 50, 0xFFFF0000);
    ExpectPixel(img, 48, 16, 0xFF00FF00); // rects are from the top left
    ExpectPixel(img, 48, 48, 0xFFFF0000);
    // The masks still apply to draws afterwards.
    Quad(-1, 1, 1, -1, 0xFFFFFFFF);
    ExpectPixel(Capture(), 2, 2, 0xFFFF0000);
}

TEST_F(GlDeviceTest, DepthTestWithZeroToOneRange) {
    dev->Clear(ClearFlag::Target | ClearFlag::ZBuffer, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(RenderState::ZEnable, 1);
    dev->SetRenderState(RenderState::ZFunc, uint32_t(Cmp::Less));
    Quad(-1, 1, 1, -1, 0xFF0000FF, 0.25f);
    Quad(-1, 1, 0, -1, 0xFFFF0000, 0.75f); // behind: hidden
    Quad(0, 1, 1, -1, 0xFF00FF00, 0.1f);   // in front
    // Depth 0 is on the near plane and still drawn (clip-space depth runs 0..1).
    dev->Clear(ClearFlag::ZBuffer, 0, 1.0f, 0, {});
    Quad(-1, -0.5f, 1, -1, 0xFFFFFF00, 0.0f);
    const Image img = Capture();
    ExpectPixel(img, 16, 16, 0xFF0000FF);
    ExpectPixel(img, 48, 16, 0xFF00FF00);
    ExpectPixel(img, 32, 60, 0xFFFFFF00);
}

TEST_F(GlDeviceTest, DirectionalLightAndTransforms) {
    dev->Clear(ClearFlag::Target, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(RenderState::Lighting, 1);
    dev->SetRenderState(RenderState::Ambient, 0xFF202020);
    Light l;
    l.direction = {0, 0, 1}; // travelling into the screen, towards the quads' front (normal -z)
    l.diffuse = {1, 0.5f, 0, 1};
    dev->SetLight(0, l);
    dev->LightEnable(0, true);
    // The world transform moves a unit quad into the left half; the right one faces away.
    dev->SetTransform(TransformState::World, MatrixTranslation(-0.5f, 0, 0.5f));
    Quad(-0.4f, 0.4f, 0.4f, -0.4f, 0xFFFFFFFF, 0.0f);
    dev->SetTransform(TransformState::World,
                      MatrixRotationY(kPi) * MatrixTranslation(0.5f, 0, 0.5f));
    Quad(-0.4f, 0.4f, 0.4f, -0.4f, 0xFFFFFFFF, 0.0f);
    const Image img = Capture();
    ExpectPixel(img, 16, 32, 0xFFFFA020); // ambient + orange light
    ExpectPixel(img, 48, 32, 0xFF202020); // only ambient
    ExpectPixel(img, 32, 4, 0xFF000000);
}

TEST_F(GlDeviceTest, RenderTargetRoundTripKeepsTopAtTop) {
    auto rt = dev->CreateTexture(32, 32, 0, TextureUsage::RenderTarget, Format::A8R8G8B8);
    ASSERT_TRUE(rt);
    ASSERT_TRUE(dev->SetRenderTarget(rt.get()));
    dev->Clear(ClearFlag::Target, 0xFF000000, 1.0f, 0);
    Quad(-1, 1, 1, 0, 0xFF00FF00); // the top half green
    Image target;
    ASSERT_TRUE(dev->ReadRenderTarget(rt.get(), target));
    ExpectPixel(target, 16, 4, 0xFF00FF00);
    ExpectPixel(target, 16, 28, 0xFF000000);

    ASSERT_TRUE(dev->SetRenderTarget(nullptr));
    EXPECT_EQ(dev->GetViewport().width, kSize);
    dev->Clear(ClearFlag::Target, 0xFFFF0000, 1.0f, 0);
    dev->SetTexture(0, rt.get());
    Quad(-1, 1, 1, -1, 0xFFFFFFFF); // the target, v = 0 at the top
    const Image img = Capture();
    ExpectPixel(img, 32, 8, 0xFF00FF00);
    ExpectPixel(img, 32, 56, 0xFF000000);
}

TEST_F(GlDeviceTest, IndexedBufferDrawAndMipLevels) {
    auto vb = dev->CreateVertexBuffer(4 * sizeof(CtnVertex));
    auto ib = dev->CreateIndexBuffer(6 * 2, Format::Index16);
    ASSERT_TRUE(vb && ib);
    auto* v = static_cast<CtnVertex*>(vb->Lock(0, 0));
    v[0] = {-1, 1, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0};
    v[1] = {1, 1, 0.5f, 0, 0, -1, 0xFFFFFFFF, 1, 0};
    v[2] = {-1, -1, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 1};
    v[3] = {1, -1, 0.5f, 0, 0, -1, 0xFFFFFFFF, 1, 1};
    vb->Unlock();
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(ib->Lock(0, 0), quad, sizeof quad);
    ib->Unlock();

    // Level 0 red, level 1 green: minifying a 128-texel texture onto 64 pixels picks level 1.
    auto tex = dev->CreateTexture(128, 128, 0, TextureUsage::None, Format::A8R8G8B8);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->LevelCount(), 8);
    for (int level = 0; level < tex->LevelCount(); ++level) {
        std::vector<uint32_t> texels(size_t(tex->LevelWidth(level)) * tex->LevelHeight(level),
                                     level == 1 ? 0xFF00FF00u : 0xFFFF0000u);
        ASSERT_TRUE(tex->Upload(level, texels.data()));
    }
    dev->SetTexture(0, tex.get());
    dev->SetSamplerState(0, SamplerState::MinFilter, uint32_t(TexFilter::Point));
    dev->SetSamplerState(0, SamplerState::MipFilter, uint32_t(TexFilter::Point));
    dev->SetStreamSource(0, vb.get(), 0, sizeof(CtnVertex));
    dev->SetIndices(ib.get());
    dev->Clear(ClearFlag::Target, 0xFF000000, 1.0f, 0);
    EXPECT_TRUE(dev->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2));
    ExpectPixel(Capture(), 32, 32, 0xFF00FF00);
    // Reading past the index buffer is refused rather than drawn.
    EXPECT_FALSE(dev->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 3, 2));
}

TEST_F(GlDeviceTest, CaptureWritesAPng) {
    dev->Clear(ClearFlag::Target, 0xFF336699, 1.0f, 0);
    const Image img = Capture();
    const std::filesystem::path dir = std::filesystem::path(KELV_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(dir);
    const auto file = dir / "capture_check.png";
    ASSERT_TRUE(WritePng(file.string(), img));
    EXPECT_GT(std::filesystem::file_size(file), 50u);
    std::filesystem::remove(file);
    EXPECT_FALSE(WritePng((dir / "no-such-folder" / "x.png").string(), img));
}

} // namespace

namespace {

// Pixels of a white-on-black picture that are neither black nor white: with multisampling the
// slanted edge of a triangle leaves partly covered pixels, without it every pixel is in or out.
int PartlyCoveredPixels(const Image& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint32_t g = img.Pixel(x, y) & 255;
            n += g > 8 && g < 247;
        }
    return n;
}

} // namespace

TEST_F(GlDeviceTest, MultisampledBackBufferIsResolvedForReadingAndPresenting) {
    auto* gl = dynamic_cast<GlDevice*>(dev);
    ASSERT_NE(gl, nullptr);
    if (gl->MaxMultisampleType() < 4) GTEST_SKIP() << "the driver offers fewer than 4 samples";
    const std::vector<DeviceCombo> combos = EnumerateDeviceCombos(0);
    ASSERT_FALSE(combos.empty());
    EXPECT_NE(std::find(combos[0].multisampleTypes.begin(), combos[0].multisampleTypes.end(), 4),
              combos[0].multisampleTypes.end());

    auto drawSlantedTriangle = [&] {
        dev->SetRenderState(RenderState::Lighting, 0);
        dev->SetRenderState(RenderState::ZEnable, 0);
        dev->SetRenderState(RenderState::CullMode, uint32_t(Cull::None));
        dev->SetFVF(kCtnFvf);
        EXPECT_TRUE(dev->BeginScene());
        dev->Clear(ClearFlag::Target | ClearFlag::ZBuffer, 0xFF000000, 1.0f, 0);
        const CtnVertex v[3] = {{-1, 1, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                                {1, -0.3f, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                                {-1, -1, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0}};
        dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof(CtnVertex));
        dev->EndScene();
    };

    drawSlantedTriangle();
    EXPECT_EQ(PartlyCoveredPixels(Capture()), 0);

    // Through the settings record, as the options dialog changes it: the one device stays.
    DeviceSettings settings = FrameworkGetDeviceSettings();
    settings.multisampleType = 4;
    ASSERT_TRUE(FrameworkCreateDeviceFromSettings(settings));
    ASSERT_EQ(FrameworkGetDevice(), dev);
    EXPECT_EQ(gl->MultisampleType(), 4);
    EXPECT_EQ(FrameworkGetDeviceSettings().multisampleType, 4);
    drawSlantedTriangle();
    const Image smooth = Capture();
    EXPECT_GT(PartlyCoveredPixels(smooth), kSize / 2);
    ExpectPixel(smooth, 4, 60, 0xFFFFFFFF); // well inside
    ExpectPixel(smooth, 60, 4, 0xFF000000); // well outside
    dev->Present();                         // the resolve also feeds the window
    ExpectPixel(Capture(), 4, 60, 0xFFFFFFFF);

    // A type beyond the driver's is held to its most; back to none gives hard edges again.
    EXPECT_EQ(gl->SetMultisampleType(1000), gl->MaxMultisampleType());
    settings.multisampleType = 0;
    ASSERT_TRUE(FrameworkCreateDeviceFromSettings(settings));
    EXPECT_EQ(gl->MultisampleType(), 0);
    drawSlantedTriangle();
    EXPECT_EQ(PartlyCoveredPixels(Capture()), 0);
}

namespace {

// Small user-memory draws are held back and merged while the state stays the same; whatever
// changes what they show (a state, a texture's contents, a clear, a read) draws them first.
TEST_F(GlDeviceTest, MergedSmallDrawsKeepTheirOrderAndTheirState) {
    auto tex = dev->CreateTexture(1, 1, 1, TextureUsage::None, Format::A8R8G8B8);
    ASSERT_TRUE(tex);
    const uint8_t red[4] = {0, 0, 255, 255}, green[4] = {0, 255, 0, 255};
    ASSERT_TRUE(tex->Upload(0, red));
    dev->Clear(ClearFlag::Target, 0xFF000000, 1.0f, 0);
    dev->SetTexture(0, tex.get());
    Quad(-1, 1, -0.5f, 0, 0xFFFFFFFF);  // red
    Quad(-0.5f, 1, 0, 0, 0xFF808080);   // same state, another colour: merged with the first
    ASSERT_TRUE(tex->Upload(0, green)); // the texture changes under the held-back draws
    Quad(0, 1, 0.5f, 0, 0xFFFFFFFF);    // green
    dev->SetTexture(0, nullptr);
    Quad(0.5f, 1, 1, 0, 0xFF0000FF); // untextured blue
    // Later draws land over earlier ones in order, blending as they were set when drawn.
    dev->SetTextureStageState(0, TextureStageState::AlphaOp, uint32_t(TextureOp::Modulate));
    dev->SetTextureStageState(0, TextureStageState::AlphaArg2, uint32_t(TextureArg::Diffuse));
    dev->SetRenderState(RenderState::AlphaBlendEnable, 1);
    dev->SetRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
    dev->SetRenderState(RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));
    Quad(-1, 0, 1, -1, 0xFFFFFFFF);
    Quad(-1, 0, 0, -1, 0x00FF0000); // fully transparent: leaves the white below
    dev->SetRenderState(RenderState::AlphaBlendEnable, 0);
    Quad(0, 0, 1, -1, 0x00FF0000); // blending off: red replaces the white
    const Image img = Capture();
    ExpectPixel(img, 8, 16, 0xFFFF0000);
    ExpectPixel(img, 24, 16, 0xFF800000);
    ExpectPixel(img, 40, 16, 0xFF00FF00);
    ExpectPixel(img, 56, 16, 0xFF0000FF);
    ExpectPixel(img, 16, 48, 0xFFFFFFFF);
    ExpectPixel(img, 48, 48, 0x00FF0000);

    // A clear between two draws wipes only the first.
    Quad(-1, 1, 1, -1, 0xFFFFFF00);
    dev->Clear(ClearFlag::Target, 0xFF000000, 1.0f, 0);
    Quad(-1, 1, 0, -1, 0xFF00FFFF);
    const Image after = Capture();
    ExpectPixel(after, 16, 32, 0xFF00FFFF);
    ExpectPixel(after, 48, 32, 0xFF000000);
}

} // namespace
