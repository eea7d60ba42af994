// The render context's star and beam batches and the sky backdrop, drawn through the recording
// device in both forms (effect and fixed function), and the fixed-function set-up.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/effect.h"
#include "platform/gfx/recording_device.h"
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

constexpr double kPi = 3.14159265358979323846;

// The time the fake timer returns. It is a global because the timer lambda captures nothing.
uint32_t g_fakeMs = 0;

// Runs the render context on a recording device with a fixed 800 by 600 virtual screen and a clock
// driven by hand. Shaders are on at the start; a test that wants the fixed-function path turns
// them off itself.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ID::ResetForTests();
        ID::SetDevice(&device);
        ID::Init();
        // The UI size and aspect are globals shared with other tests, so they are kept here and
        // put back in TearDown.
        savedSize = UIVirtualSize;
        savedAspect = UIAspect;
        UIVirtualSize = {800, 600};
        UIAspect = 800.0 / 600.0;
        ShadersEnabled = true;
        ShadowPassActive = false;
        // The animation clock at a known, non-zero time.
        ResetGameClockState();
        SetGameClockKeyQuery([](int) { return false; });
        SetGameClockTimer([] { return g_fakeMs; });
        g_fakeMs = 1000;
        UpdateGameClock();
        // Two updates 250 apart leave both the animation time and the last step above zero. The
        // sway, scroll and particle checks need this, since at time zero a missing animation could
        // go unnoticed.
        g_fakeMs += 250;
        UpdateGameClock();
        T = GetAnimTime();
        renderer = std::make_unique<CRenderer>();
        // Drops what the set-up recorded, so that a test can require that no call at all reached
        // the device.
        device.ClearLog();
    }
    void TearDown() override {
        // The context goes first, while ImmediateDraw and the clock are still set up.
        renderer.reset();
        ShadersEnabled = true;
        ShadowPassActive = false;
        UIVirtualSize = savedSize;
        UIAspect = savedAspect;
        SetGameClockTimer(nullptr);
        SetGameClockKeyQuery(nullptr);
        ResetGameClockState();
        ID::ResetForTests();
    }

    // The draws of the last batch, as CTN vertices.
    D3D_CTN_VERT Vertex(size_t draw, uint32_t i) const {
        // The index counts draws since the last ClearLog; at() throws when the draw was not made,
        // so a missing draw fails the test.
        return device.Draws().at(draw).Vertex<D3D_CTN_VERT>(i);
    }

    RecordingDevice device;
    std::unique_ptr<CRenderer> renderer;
    IntPair savedSize;
    double savedAspect = 0;
    double T = 0;
};

// Both stars go out in one draw, each as a quad of two triangles: 4 triangles and 12 vertices. The
// position slot keeps the star's centre, and the normal slot carries the corner's offset, already
// turned and scaled.
TEST_F(SpriteTest, StarsSwayEachWithItsOwnPhase) {
    ASSERT_TRUE(CRenderer::CreateEffect(ShippedEffectText()));
    // Star 0 has phase 0, so at time zero it would not be turned and its check would prove nothing
    // about the sway.
    ASSERT_GT(T, 0.0);
    // Two stars at the same place.
    StarEntry star{{10, 20, 30}, 0x80FF0000u, 2.0f};
    renderer->AddStar(star);
    renderer->AddStar(star);
    renderer->DrawStars();
    EXPECT_EQ(renderer->StarCount(), 0);
    ASSERT_EQ(device.DrawCount(), 1u);
    const RecordedDraw& draw = device.Draws()[0];
    EXPECT_EQ(draw.primitiveCount, 4u);
    EXPECT_EQ(draw.VertexCount(), 12u);
    // Three floats of position, three of normal, a 4-byte colour and two texture coordinates: 12 +
    // 12 + 4 + 8.
    EXPECT_EQ(draw.stride, 36u);
    EXPECT_NE(draw.state.program, nullptr);
    EXPECT_EQ(GetEffect()->TechniqueName(GetEffect()->CurrentTechnique()), "RenderStar");
    EXPECT_EQ(draw.state.renderStates[size_t(RenderState::AlphaRef)], 128u);
    EXPECT_EQ(draw.state.renderStates[size_t(RenderState::AlphaTestEnable)], 1u);
    EXPECT_EQ(draw.state.renderStates[size_t(RenderState::AlphaBlendEnable)], 0u);
    EXPECT_EQ(device.GetRenderState(RenderState::AlphaRef), 1u); // restored after the pass

    // The base is 1.333 x 6 / 100 = 0.08. The x scale is reduced by height over width to 0.06, so
    // that a star isn't stretched on the wide screen.
    const double base = (800.0 / 600.0) * 6.0 / 100.0;
    const double fx = base * 600.0 / 800.0, fy = base;
    // Star k turns by 0.05 sin(2 pi T / 6 + ((901371 k) mod 713) / 360): phases 0 and 139.
    const int phases[2] = {0, 139};
    for (int k = 0; k < 2; ++k) {
        const double a = 0.05 * std::sin(2.0 * kPi * T / 6.0 + phases[k] / 360.0);
        // A star takes six vertices, so the last corner of star k is vertex 6k + 5: 5 for the
        // first star and 11 for the second.
        const D3D_CTN_VERT v = Vertex(0, uint32_t(6 * k + 5)); // corner (1, 1), texture (1, 1)
        EXPECT_EQ(v.x, 10.0f);
        EXPECT_EQ(v.colour, 0x80FF0000u);
        EXPECT_EQ(v.u, 1.0f);
        EXPECT_EQ(v.v, 1.0f);
        EXPECT_NEAR(v.nx, (std::cos(a) - std::sin(a)) * 2.0 * fx, 1e-5) << "star " << k;
        EXPECT_NEAR(v.ny, (std::sin(a) + std::cos(a)) * 2.0 * fy, 1e-5) << "star " << k;
        EXPECT_FLOAT_EQ(v.nz, -0.002575f);
    }
    // The stars share a place and a size, so only the phase can make these corners differ.
    EXPECT_NE(Vertex(0, 5).nx, Vertex(0, 11).nx);
}

// In the shadow pass the corner is the plain scaled offset, with no turn and no depth shift: size
// 3 gives -3 x 0.06 = -0.18 across and -3 x 0.08 = -0.24 down, although the clock is past zero.
TEST_F(SpriteTest, StarsInTheShadowPassStandStill) {
    ASSERT_TRUE(CRenderer::CreateEffect(ShippedEffectText()));
    ShadowPassActive = true;
    renderer->AddStar({{0, 0, 0}, 0xFFFFFFFFu, 3.0f});
    renderer->DrawStars();
    ASSERT_EQ(device.DrawCount(), 1u);
    EXPECT_EQ(GetEffect()->TechniqueName(GetEffect()->CurrentTechnique()), "RenderStarB");
    const double base = (800.0 / 600.0) * 6.0 / 100.0;
    const D3D_CTN_VERT v = Vertex(0, 0); // corner (-1, -1)
    EXPECT_NEAR(v.nx, -3.0 * base * 600.0 / 800.0, 1e-6);
    EXPECT_NEAR(v.ny, -3.0 * base, 1e-6);
    EXPECT_EQ(v.nz, 0.0f);
}

// Without the effect nothing on the device spreads the corners, so the batch writes finished world
// positions. Each star is drawn twice: a halo in its own colour, then a core at 0.34 of the size
// that turns white but keeps the star's alpha, here 0x40.
TEST_F(SpriteTest, FixedFunctionStarsDrawAHaloAndAWhiteCore) {
    ShadersEnabled = false;
    // A view turned a quarter about z: camera x is world y.
    *ID::ViewTop() = MatrixRotationZ(float(kPi / 2));
    renderer->AddStar({{5, 5, 5}, 0x40102030u, 1.0f});
    renderer->DrawStars();
    ASSERT_EQ(device.DrawCount(), 2u);
    EXPECT_EQ(device.Draws()[0].primitiveCount, 2u);
    EXPECT_EQ(device.Draws()[0].state.program, nullptr);
    EXPECT_EQ(device.Draws()[0].state.renderStates[size_t(RenderState::ZWriteEnable)], 0u);
    EXPECT_EQ(device.Draws()[0].state.renderStates[size_t(RenderState::AlphaBlendEnable)], 1u);
    // A quarter turn differs from its transpose, so a rotation that was left out or applied the
    // wrong way round would move the corners and fail below.
    const Matrix view = *ID::ViewTop();
    for (uint32_t i = 0; i < 6; ++i) {
        const D3D_CTN_VERT halo = Vertex(0, i), core = Vertex(1, i);
        // The corner offset turned into world space by the view's transposed rotation.
        const float ox = halo.nx * view(0, 0) + halo.ny * view(0, 1) + halo.nz * view(0, 2);
        const float oy = halo.nx * view(1, 0) + halo.ny * view(1, 1) + halo.nz * view(1, 2);
        EXPECT_NEAR(halo.x, 5.0f + ox, 1e-5);
        EXPECT_NEAR(halo.y, 5.0f + oy, 1e-5);
        EXPECT_NEAR(core.x, 5.0f + 0.34f * ox, 1e-5);
        EXPECT_EQ(halo.colour, 0x40102030u);
        EXPECT_EQ(core.colour, 0x40FFFFFFu);
    }
    // The halo is drawn with blending on and depth writes off; both must be put back for whatever
    // is drawn next.
    EXPECT_EQ(device.GetRenderState(RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(device.GetRenderState(RenderState::AlphaTestEnable), 1u);
    EXPECT_EQ(device.GetRenderState(RenderState::AlphaBlendEnable), 0u);
}

// An empty batch must return before it touches the device. A full one ignores further entries: of
// 1050 adds the last two leave the count at 1048, and AddBeam still returns that count.
TEST_F(SpriteTest, BatchesHold1048AndEmptyDrawsBindNothing) {
    renderer->DrawStars();
    renderer->DrawBeams();
    EXPECT_EQ(device.Calls().size(), 0u);
    for (int i = 0; i < 1050; ++i) renderer->AddStar({{0, 0, 0}, 0xFFFFFFFFu, 1.0f});
    EXPECT_EQ(renderer->StarCount(), 1048);
    int count = 0;
    for (int i = 0; i < 1050; ++i) count = renderer->AddBeam(BeamEntry{});
    EXPECT_EQ(count, 1048);
    EXPECT_EQ(renderer->BeamCount(), 1048);
}

// A beam is cut into three segments of two triangles each, which gives 18 vertices. Here the
// length is 10 and the cuts are at 2 and 8: the first segment fades in, the middle runs from
// colour1 to colour2, and the last fades out.
TEST_F(SpriteTest, BeamsFadeAtBothEnds) {
    ShadersEnabled = false; // the recorded vertices before the core pass are the plain beam
    BeamEntry beam;
    beam.start = {0, 0, 0};
    beam.end = {0, 0, 10};
    beam.width = 4.0f;
    beam.colour1 = 0xFF00FF00u;
    beam.colour2 = 0xFF0000FFu;
    renderer->AddBeam(beam);
    renderer->DrawBeams();
    ASSERT_EQ(device.DrawCount(), 2u);
    const RecordedDraw& draw = device.Draws()[0];
    EXPECT_EQ(draw.primitiveCount, 6u);
    EXPECT_EQ(draw.VertexCount(), 18u);
    // With a source factor of One the colour is added without being scaled by alpha, so the faded
    // ends must have zero in the colour bytes too, not just in the alpha.
    EXPECT_EQ(draw.state.renderStates[size_t(RenderState::SrcBlend)], uint32_t(Blend::One));
    // Segment ends along the beam: 0, 2, 8, 10 with transparent ends.
    struct End {
        uint32_t vertex; // near-left of segment, or far-left
        float z;
        uint32_t colour;
    };
    // Segment k starts at vertex 6k, where its near-left corner is, and its far-left corner is 6k
    // + 2. Neighbouring segments repeat the shared cut with the same colour, as vertices 2 and 6
    // do at z = 2, so no seam shows.
    const End ends[] = {{0, 0, 0u},          {2, 2, 0xFF00FF00u},  {6, 2, 0xFF00FF00u},
                        {8, 8, 0xFF0000FFu}, {12, 8, 0xFF0000FFu}, {14, 10, 0u}};
    for (const End& e : ends) {
        const D3D_CTN_VERT v = Vertex(0, e.vertex);
        // With an identity view the world offset is the normal slot itself.
        EXPECT_NEAR(v.z, e.z - 0.002575f, 1e-5) << "vertex " << e.vertex;
        EXPECT_EQ(v.colour, e.colour) << "vertex " << e.vertex;
        EXPECT_EQ(v.u, 0.0f);
        // The offset to each side is 0.6 of the width, here 2.4; without shaders it isn't
        // corrected for the screen's shape.
        EXPECT_FLOAT_EQ(v.nx, -4.0f * 0.6f);
        EXPECT_FLOAT_EQ(v.x, -4.0f * 0.6f);
    }
    EXPECT_FLOAT_EQ(Vertex(0, 1).nx, 4.0f * 0.6f); // near-right
    EXPECT_EQ(Vertex(0, 1).u, 1.0f);
    // The core pass whitens only what is visible.
    EXPECT_EQ(Vertex(1, 0).colour, 0u);
    EXPECT_EQ(Vertex(1, 2).colour, 0xFFFFFFFFu);
    EXPECT_EQ(device.GetRenderState(RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(device.GetRenderState(RenderState::CullMode), uint32_t(Cull::CW));
}

// The flags decide how the texture coordinate v moves with time. Without either bit it stays at
// 0.5 and the phase is ignored; the two scrolls differ in speed and scale.
TEST_F(SpriteTest, BeamFlagsChooseTheTextureScroll) {
    ASSERT_TRUE(CRenderer::CreateEffect(ShippedEffectText()));
    struct Case {
        uint32_t flags;
        double v1; // v at the segment end with base 0.2
    };
    const float phase = 0.25f;
    // The expected values are computed from T. If T were 0.25, bit 3 would give (0.2 - 0.05) / 5 +
    // 0.25 = 0.28, and bit 4 alone 0.1 - 0.125 + 0.25 = 0.225.
    const Case cases[] = {
        {0, 0.5},
        {8, (0.2 - T / 5.0) / 5.0 + phase},
        {16, 0.5 * 0.2 - 0.5 * T + phase},
        {24, (0.2 - T / 5.0) / 5.0 + phase}, // bit 3 decides
    };
    for (const Case& c : cases) {
        device.ClearLog();
        BeamEntry beam;
        beam.end = {10, 0, 0};
        beam.flags = c.flags;
        beam.phase = phase;
        renderer->AddBeam(beam);
        renderer->DrawBeams();
        // The effect draws the beam in one pass, while the fixed-function path needs a second one
        // for the core.
        ASSERT_EQ(device.DrawCount(), 1u);
        EXPECT_EQ(GetEffect()->TechniqueName(GetEffect()->CurrentTechnique()), "RenderBeam");
        EXPECT_NEAR(Vertex(0, 2).v, c.v1, 1e-5) << "flags " << c.flags;
        if (c.flags == 0) {
            EXPECT_EQ(Vertex(0, 0).v, 0.5f);
        }
        // The half width is corrected for the screen's shape while shaders draw.
        EXPECT_NEAR(Vertex(0, 1).nx, 1.0 * 0.6 * 600.0 / 800.0, 1e-6);
        EXPECT_EQ(device.Draws()[0].state.renderStates[size_t(RenderState::DestBlend)],
                  uint32_t(Blend::One));
        EXPECT_EQ(device.Draws()[0].state.renderStates[size_t(RenderState::CullMode)],
                  uint32_t(Cull::None));
    }
}

// The return value tells the caller whether to draw. With shaders on it is true and the device is
// left alone. With shaders off, kinds 2 and 3 are refused, though kind 2 still changes the
// culling.
TEST_F(SpriteTest, PrepareFixedFunctionByKind) {
    ShadersEnabled = true;
    EXPECT_TRUE(CRenderer::PrepareFixedFunction(2));
    EXPECT_EQ(device.Calls().size(), 0u);

    ShadersEnabled = false;
    struct Case {
        int kind;
        bool draws;
        uint32_t cull; // 0: unchanged
    };
    const Case cases[] = {{2, false, uint32_t(Cull::CCW)},
                          {3, false, 0},
                          {1, true, uint32_t(Cull::CW)},
                          {0, true, 0},
                          {-1, true, 0}};
    for (const Case& c : cases) {
        // Culling and lighting start at values that the call would change, so the checks can tell
        // a state that was set from one left alone.
        device.SetRenderState(RenderState::CullMode, uint32_t(Cull::None));
        device.SetRenderState(RenderState::Lighting, 1);
        device.ClearLog();
        EXPECT_EQ(CRenderer::PrepareFixedFunction(c.kind), c.draws) << c.kind;
        EXPECT_EQ(device.GetRenderState(RenderState::CullMode),
                  c.cull ? c.cull : uint32_t(Cull::None))
            << c.kind;
        // Lighting is turned off only for the kinds that are drawn.
        EXPECT_EQ(device.GetRenderState(RenderState::Lighting), c.draws ? 0u : 1u) << c.kind;
    }
}

// The transpose of a rotation is its inverse, so the product must be the identity in its upper 3
// by 3 part. The view also has a translation, which the result must leave out; that is why the
// product's last row isn't compared.
TEST_F(SpriteTest, InverseViewRotationIsTheTransposedRotation) {
    *ID::ViewTop() =
        MatrixMultiply(MatrixRotationAxis({1, 2, 3}, 0.7f), MatrixTranslation(4, 5, 6));
    Matrix inverse;
    MakeInverseViewRotation(inverse);
    const Matrix product = MatrixMultiply(*ID::ViewTop(), inverse);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(product(r, c), r == c ? 1.0f : 0.0f, 1e-5);
    EXPECT_EQ(inverse(3, 0), 0.0f);
    EXPECT_EQ(inverse(3, 3), 1.0f);
}

// The particle system lives exactly as long as the render context, and the context's Update moves
// it on by one animation step.
TEST_F(SpriteTest, TheContextMakesAndAdvancesTheParticleSystem) {
    ASSERT_NE(CParticleSystem::Get(), nullptr) << "made with the render context";
    ClearParticles();
    ParticleNode* p = NewParticle(GetParticleList(0));
    p->velocity = Vec3(1, 0, 0);
    // The life is far longer than one step, so the particle is still there when its age and
    // position are read after the update.
    p->life = 100.0f;
    renderer->Update();
    // The velocity is 1 along x, so after one step the age and the x position both equal the step.
    EXPECT_FLOAT_EQ(p->age, GetAnimDelta());
    EXPECT_FLOAT_EQ(p->position.x, GetAnimDelta());
    EXPECT_GT(p->age, 0.0f);
    ClearParticles();
    renderer.reset();
    EXPECT_EQ(CParticleSystem::Get(), nullptr);
}

// The sky is drawn first and the horizon over it, both without pictures here. They ignore depth
// and write none, so the scene drawn later covers them at any distance.
TEST_F(SpriteTest, SkyLayersDrawTwoBandsAroundTheCamera) {
    ID::DrawingEnabled = true;
    *ID::ViewTop() = MatrixTranslation(7, 8, 9);
    DrawSkyLayers(-1, -1);
    ID::DrawingEnabled = false;
    ASSERT_EQ(device.DrawCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const RecordedDraw& d = device.Draws()[i];
        EXPECT_EQ(d.state.renderStates[size_t(RenderState::AlphaRef)], 8u);
        EXPECT_EQ(d.state.renderStates[size_t(RenderState::ZFunc)], uint32_t(Cmp::Always));
        EXPECT_EQ(d.state.renderStates[size_t(RenderState::ZWriteEnable)], 0u);
        EXPECT_EQ(d.state.renderStates[size_t(RenderState::CullMode)], uint32_t(Cull::None));
        // The band is centred on the camera: the view's translation is dropped while it draws.
        EXPECT_EQ(d.state.transforms[size_t(TransformState::View)](3, 0), 0.0f);
        EXPECT_EQ(d.state.transforms[size_t(TransformState::World)](2, 2), -100.0f);
    }
    // Sky: dimmed while shaders are on; horizon: white.
    const RecordedDraw& sky = device.Draws()[0];
    // 0xA0 is 160 of 255, the brightness that keeps the sky darker than the white horizon band.
    EXPECT_EQ(sky.Vertex<D3D_CTN_VERT>(0).colour, 0xFFA0A0A0u);
    EXPECT_EQ(device.Draws()[1].Vertex<D3D_CTN_VERT>(0).colour, 0xFFFFFFFFu);
    // The stacks and states are left as the frame expects.
    EXPECT_EQ((*ID::ViewTop())(3, 0), 7.0f);
    // Depth writes must be on again, or the scene that follows would leave no depth behind.
    // Blending and the alpha reference of 8 stay as the bands used them.
    EXPECT_EQ(device.GetRenderState(RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(device.GetRenderState(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(device.GetRenderState(RenderState::AlphaRef), 8u);
}

} // namespace
