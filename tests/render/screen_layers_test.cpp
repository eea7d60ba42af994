// Screen layers against the recording device: picture layouts, the loading sign, the fade veil,
// the scene projection and the picking ray.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/recording_device.h"
#include "render/image_fixture.h"
#include "render/immediate_draw.h"
#include "render/screen_layers.h"
#include "render/textures.h"
#include "shell/input.h"
#include "shell/ui_scale.h"

namespace ID = ImmediateDraw;

namespace {

// The x and y limits of a quad in the units its vertices were written in, before the world
// translation and the projection.
struct Span {
    float x0, x1, y0, y1;
};

// Takes the limits over every vertex, so the result doesn't depend on winding, on which corner
// comes first or on a mirrored texture. The limits start inverted, so the first vertex replaces
// all four; a draw without vertices would return them still inverted.
Span QuadSpan(const RecordedDraw& d) {
    Span s{1e9f, -1e9f, 1e9f, -1e9f};
    for (uint32_t i = 0; i < d.VertexCount(); ++i) {
        const D3D_CTN_VERT v = d.Vertex<D3D_CTN_VERT>(i);
        s.x0 = std::min(s.x0, v.x);
        s.x1 = std::max(s.x1, v.x);
        s.y0 = std::min(s.y0, v.y);
        s.y1 = std::max(s.y1, v.y);
    }
    return s;
}

// Each test gets its own recording device and texture handler, but ImmediateDraw, the UI scale,
// the input state and the screen layers are globals, so they are set up and reset around every
// test.
class ScreenLayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ID::ResetForTests();
        ID::SetDevice(&device);
        ID::Init();
        ID::DrawingEnabled = true;
        UpdateUIScale(1024, 768); // aspect 4 / 3
        Texturehandler::SetInstance(&handler);
        ResetScreenLayers();
    }
    void TearDown() override {
        // TearDown runs before the members are destroyed, so the global instance pointer is
        // cleared while the handler it points to still exists.
        Texturehandler::SetInstance(nullptr);
        ID::ResetForTests();
        ResetUIScale();
        ResetInputState();
        ResetScreenLayers();
    }

    MemoryFiles files;
    RecordingDevice device;
    // Takes the address of the device, so it must stay declared after it; members are destroyed in
    // reverse order, and the device then outlives the handler.
    Texturehandler handler{&device};
};

// Draws one 2:1 picture in each listed layout and checks the rectangle, tint and mirroring of the
// single quad that results.
TEST_F(ScreenLayersTest, FullScreenPictureLayouts) {
    files.files["Story/Wide.BMP"] = SolidBmp(8, 4, {1, 2, 3}); // 2:1, r = 0.5
    const float a = 4.0f / 3.0f;
    struct Case {
        int layout;
        Span span;
        uint32_t colour;
        bool mirrored;
    };
    // With a = 4/3, layouts 1 to 4 are all 2 units wide and differ in where they sit: layout 1
    // runs from -1.567 to 0.433, layout 2 from -a to 2 - a, layout 4 from a - 2 to a. Layout 6
    // fits the width, so its half height is a x r = 0.667. Layout 7 fills the screen: a x r is
    // below 1, so the half width grows to 1 / 0.5 = 2. The tint 0x66 is 102 of 255, or 0.4
    // brightness.
    const Case cases[] = {
        {0, {-1, 1, -1, 1}, 0xFFFFFFFFu, false},
        {1, {-0.5f * a - 0.9f, 1.1f - 0.5f * a, -1, 1}, 0xFFFFFFFFu, false},
        {2, {-1.3333333f, 0.6666667f, -1, 1}, 0xFFFFFFFFu, false},
        {3, {-0.5f * a - 0.9f, 1.1f - 0.5f * a, -1, 1}, 0xFF666666u, false},
        {4, {-0.6666667f, 1.3333333f, -1, 1}, 0xFF666666u, true},
        {6, {-a, a, -a * 0.5f, a * 0.5f}, 0xFFFFFFFFu, false},
        {7, {-2, 2, -1, 1}, 0xFFFFFFFFu, false}, // a x r < 1: g = 1 / r
        {9, {-1, 1, -1, 1}, 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        // The log is emptied for each layout, so the draw at index 0 belongs to this one.
        device.ClearLog();
        DrawFullScreenPicture("Story/Wide.BMP", c.layout);
        ASSERT_EQ(device.DrawCount(), 1u) << "layout " << c.layout;
        const RecordedDraw& d = device.Draws()[0];
        const Span s = QuadSpan(d);
        EXPECT_NEAR(s.x0, c.span.x0, 1e-5f) << "layout " << c.layout;
        EXPECT_NEAR(s.x1, c.span.x1, 1e-5f) << "layout " << c.layout;
        EXPECT_NEAR(s.y0, c.span.y0, 1e-5f) << "layout " << c.layout;
        EXPECT_NEAR(s.y1, c.span.y1, 1e-5f) << "layout " << c.layout;
        const D3D_CTN_VERT first = d.Vertex<D3D_CTN_VERT>(0); // the corner at (x0, y0)
        EXPECT_EQ(first.colour, c.colour) << "layout " << c.layout;
        EXPECT_FLOAT_EQ(first.u, c.mirrored ? 1.0f : 0.0f) << "layout " << c.layout;
        EXPECT_FLOAT_EQ(first.v, 0.0f);
        EXPECT_FLOAT_EQ(first.z, 0.999f);
        // World: a translation of (0, 0, 1); the picture's texture is bound.
        EXPECT_FLOAT_EQ(d.state.transforms[size_t(TransformState::World)].m[3][2], 1.0f);
        EXPECT_NE(d.state.textures[0], nullptr);
        // Loading the same name again must give the texture that was drawn, which shows that the
        // picture went through the cache.
        EXPECT_EQ(d.state.textures[0], handler.Texture(handler.LoadCached("Story/Wide.BMP")));
    }
    // The first picture primed the cache with the four start-up pictures.
    EXPECT_EQ(handler.Find(handler.gettextureid(TEX_CACHE2)), "GUI/red.BMP");
}

// The sign is a square of 0.4 units in the lower right corner: x from 0.933 to 1.333 and y from -1
// to -0.6. The second half checks the veil, whose argument says how much of the scene stays
// visible.
TEST_F(ScreenLayersTest, LoadingSignAndFadeVeil) {
    files.files["GUI/Loading.BMP"] = SolidBmp(4, 4, {0, 255, 0});
    DrawLoadingScreen();
    ASSERT_EQ(device.DrawCount(), 1u);
    const Span s = QuadSpan(device.Draws()[0]);
    const float a = 4.0f / 3.0f;
    EXPECT_NEAR(s.x0, a - 0.4f, 1e-5f);
    EXPECT_NEAR(s.x1, a, 1e-5f);
    EXPECT_NEAR(s.y0, -1.0f, 1e-6f);
    EXPECT_NEAR(s.y1, -0.6f, 1e-6f);
    EXPECT_EQ(device.Draws()[0].state.renderStates[size_t(RenderState::AlphaBlendEnable)], 1u);
    EXPECT_EQ(handler.Find(handler.CacheOrder()[3]), "GUI/Loading.BMP");

    device.ClearLog();
    // At 1 the scene is fully visible and a veil would change nothing, so no quad is sent; larger
    // values count as 1.
    DrawFadeOverlay(1.0f);
    DrawFadeOverlay(2.5f);
    EXPECT_EQ(device.DrawCount(), 0u);

    DrawFadeOverlay(0.0f);
    ASSERT_EQ(device.DrawCount(), 1u);
    const RecordedDraw& veil = device.Draws()[0];
    const Span v = QuadSpan(veil);
    // The veil reaches one unit past the screen's limits on every side, so no edge of the scene
    // can show beside it.
    EXPECT_NEAR(v.x0, -a - 1, 1e-5f);
    EXPECT_NEAR(v.x1, a + 1, 1e-5f);
    EXPECT_NEAR(v.y0, -2, 1e-6f);
    EXPECT_NEAR(v.y1, 2, 1e-6f);
    EXPECT_EQ(veil.Vertex<D3D_CTN_VERT>(0).colour, 0xFF000000u);
    EXPECT_EQ(veil.state.textures[0], nullptr);
    EXPECT_EQ(veil.state.renderStates[size_t(RenderState::AlphaBlendEnable)], 1u);

    device.ClearLog();
    DrawFadeOverlay(0.75f);
    // The alpha is cut down, not rounded: 0.25 x 255 = 63.75 gives 63.
    EXPECT_EQ(device.Draws()[0].Vertex<D3D_CTN_VERT>(0).colour >> 24, 63u); // 0.25 of opaque
}

TEST_F(ScreenLayersTest, DeviceDefaultsAnd2DStates) {
    InitDeviceRenderStates();
    EXPECT_EQ(device.GetRenderState(RenderState::ZFunc),
              uint32_t(Cmp::LessEqual)); // the enable wins over LESS
    EXPECT_EQ(device.GetRenderState(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(device.GetRenderState(RenderState::CullMode), uint32_t(Cull::CW));
    EXPECT_EQ(ID::CurrentStack(), 0);
    // This is 4 / 2.667 = 1.5 across, and 2 in height. A picture vertex at z 0.999, moved by the
    // world translation of 1, lies at depth 1.999, so x = 4/3 and y = 1 both land almost exactly
    // on the screen's edge.
    EXPECT_NEAR(ID::ProjectionTop()->m[0][0], 8 * 0.5f / (2 * 4.0f / 3.0f), 1e-5f);
    EXPECT_NEAR(ID::ProjectionTop()->m[1][1], 2.0f, 1e-6f);
    int vp[4];
    ID::GetViewport(1, vp);
    EXPECT_EQ(vp[2], 1024);
    EXPECT_EQ(vp[3], 768);

    device.SetTexture(2, handler.Texture(0));
    Set2DRenderStates();
    EXPECT_EQ(device.GetRenderState(RenderState::ZFunc), uint32_t(Cmp::Always));
    EXPECT_EQ(device.GetRenderState(RenderState::ZWriteEnable), 0u);
    EXPECT_EQ(device.GetRenderState(RenderState::CullMode), uint32_t(Cull::None));
    EXPECT_EQ(device.GetRenderState(RenderState::AlphaRef), 1u);
    EXPECT_EQ(device.GetRenderState(RenderState::Lighting), 0u);
    EXPECT_EQ(device.GetSamplerState(0, SamplerState::AddressU), uint32_t(TexAddress::Clamp));
    EXPECT_EQ(device.GetTextureStageState(0, TextureStageState::AlphaOp),
              uint32_t(TextureOp::Modulate));
    EXPECT_EQ(device.GetTexture(2), nullptr);
    // The device must hold the same projection as the matrix stack, or the 2D layer would be drawn
    // with whatever the scene left there.
    EXPECT_EQ(device.GetTransform(TransformState::Projection), *ID::ProjectionTop());
}

// With the interface hidden the running game draws the veil straight after the scene, without the
// 2D states: each state the scene may leave behind that would hide or tint the veil must be set
// by the veil itself.
TEST_F(ScreenLayersTest, FadeVeilSetsItsOwnStatesAfterTheScene) {
    // One state with the value the scene leaves and the value the veil needs. The two differ in
    // every row, so a state the veil doesn't set makes the test fail with the text in what.
    struct Case {
        const char* what;
        RenderState state;
        uint32_t leftByScene;
        uint32_t forVeil;
    };
    const Case cases[] = {
        {"culling of the veil's winding", RenderState::CullMode, uint32_t(Cull::CCW),
         uint32_t(Cull::None)},
        {"depth test against the scene", RenderState::ZFunc, uint32_t(Cmp::LessEqual),
         uint32_t(Cmp::Always)},
        {"depth writes", RenderState::ZWriteEnable, 1, 0},
        {"alpha test dropping a faint veil", RenderState::AlphaTestEnable, 1, 0},
        {"lighting", RenderState::Lighting, 1, 0},
        {"fog tinting the black", RenderState::FogEnable, 1, 0},
        {"additive blending", RenderState::DestBlend, uint32_t(Blend::One),
         uint32_t(Blend::InvSrcAlpha)},
        {"blending off", RenderState::AlphaBlendEnable, 0, 1},
        {"colour writes off", RenderState::ColorWriteEnable, 0, ColorWrite::All},
    };
    // All the states are spoiled together before a single draw, and the checks read the snapshot
    // stored with that draw, not the device afterwards.
    for (const Case& c : cases) device.SetRenderState(c.state, c.leftByScene);
    // SelectArg1 would pass on the first argument alone and lose the vertex colour, which carries
    // both the black and the fade's alpha; hence the checks for Modulate with Diffuse.
    device.SetTextureStageState(0, TextureStageState::ColorOp, uint32_t(TextureOp::SelectArg1));
    device.SetTextureStageState(0, TextureStageState::AlphaOp, uint32_t(TextureOp::SelectArg1));
    *ID::WorldTop() = MatrixTranslation(5, 6, 7);

    DrawFadeOverlay(0.5f);
    ASSERT_EQ(device.DrawCount(), 1u);
    const DeviceState& s = device.Draws()[0].state;
    for (const Case& c : cases) EXPECT_EQ(s.renderStates[size_t(c.state)], c.forVeil) << c.what;
    EXPECT_EQ(s.stageStates[0][size_t(TextureStageState::ColorOp)], uint32_t(TextureOp::Modulate));
    EXPECT_EQ(s.stageStates[0][size_t(TextureStageState::ColorArg2)],
              uint32_t(TextureArg::Diffuse));
    EXPECT_EQ(s.stageStates[0][size_t(TextureStageState::AlphaOp)], uint32_t(TextureOp::Modulate));
    EXPECT_EQ(s.stageStates[0][size_t(TextureStageState::AlphaArg2)],
              uint32_t(TextureArg::Diffuse));
    EXPECT_EQ(s.textures[0], nullptr);
    // The veil lies in the 2D plane, whatever world the scene left.
    EXPECT_EQ(s.transforms[size_t(TransformState::World)], MatrixTranslation(0, 0, 1));
}

// One push on each of the three matrix stacks must be matched by one pop. A missing pop would
// leave the stacks one level deeper after every frame.
TEST_F(ScreenLayersTest, SceneTransformsPushAndPopBalanced) {
    SetSceneProjection();
    // The horizontal scale is the vertical one divided by the aspect: 2.08 / (4/3) = 1.56.
    EXPECT_NEAR(ID::ProjectionTop()->m[0][0], 1.56f, 1e-5f);
    EXPECT_NEAR(ID::ProjectionTop()->m[1][1], 2.08f, 1e-5f);
    SetViewTransform(4);
    EXPECT_EQ(ID::CurrentStack(), 1);
    EXPECT_FLOAT_EQ(ID::ViewTop()->m[3][2], 6.0f);
    EXPECT_EQ(ID::StackDepth(0), 1);
    EXPECT_EQ(ID::StackDepth(1), 1);
    EXPECT_EQ(ID::StackDepth(2), 1);
    EndSceneTransforms();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ID::StackDepth(i), 0);
    EXPECT_EQ(ID::CurrentStack(), 0);
    EXPECT_EQ(device.GetRenderState(RenderState::Lighting), 0u);
}

// The ray is worked out from the projection on top of the stack and the window size of 1024 by
// 768, so the frustum is set first. The middle of the window must look straight along z.
TEST_F(ScreenLayersTest, MouseRayAtTheCentreAndTheEdges) {
    ID::MatrixMode(IM_PROJECTION);
    ID::LoadIdentity();
    SetFrustum(4.0f / 3.0f);
    ID::MatrixMode(IM_WORLD);

    Vec3 o, d;
    MousePosition = {512, 384};
    MouseRay(o, d);
    EXPECT_NEAR(d.x, 0, 1e-5f);
    EXPECT_NEAR(d.y, 0, 1e-5f);
    EXPECT_NEAR(d.z, 1, 1e-5f);
    // The frustum maps depth 0 (Direct3D's near plane) to z = 2fn / (f + n), twice the near value
    // the caller gave; the ray starts 10 units behind that.
    EXPECT_NEAR(o.z, 2 * 200 * 0.039f / 200.039f - 10.0f, 1e-3f);

    MousePosition = {1024, 0}; // top-right corner
    MouseRay(o, d);
    // The direction has unit length, so the slopes are checked as ratios. At the corner both
    // screen coordinates are 1, and dividing by the projection's scales gives 0.641 across and
    // 0.481 up.
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0f, 1e-5f);
    EXPECT_NEAR(d.x / d.z, 1.0f / 1.56f, 1e-3f);
    EXPECT_NEAR(d.y / d.z, 1.0f / 2.08f, 1e-3f); // window y down is world y up
}

} // namespace
