// The immediate layer against the recording device: state codes, primitive expansion and draw
// counts, matrix stacks and their guard, long primitives drawn in pieces.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/recording_device.h"
#include "render/immediate_draw.h"

namespace ID = ImmediateDraw;

namespace {

class ImmediateDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ID::ResetForTests();
        ID::SetDevice(&device);
        ID::DrawingEnabled = true;
    }
    void TearDown() override { ID::ResetForTests(); }

    uint32_t RS(RenderState s) const { return device.GetRenderState(s); }

    RecordingDevice device;
};

TEST_F(ImmediateDrawTest, StateCodesMapOntoDeviceStates) {
    struct Case {
        int code;
        bool enable;
        RenderState state;
        uint32_t value;
    };
    const Case cases[] = {
        {IM_LIGHTING, true, RenderState::Lighting, 1},
        {IM_LIGHTING, false, RenderState::Lighting, 0},
        {IM_DEPTH_TEST, true, RenderState::ZFunc, uint32_t(Cmp::LessEqual)},
        {IM_DEPTH_TEST, false, RenderState::ZFunc, uint32_t(Cmp::Always)},
        {IM_BLEND, true, RenderState::AlphaBlendEnable, 1},
        {IM_BLEND, false, RenderState::AlphaBlendEnable, 0},
        {IM_FOG, true, RenderState::FogEnable, 1},
        {IM_FOG, false, RenderState::FogEnable, 0},
        {IM_ALPHA_TEST, true, RenderState::AlphaTestEnable, 1},
        {IM_ALPHA_TEST, false, RenderState::AlphaTestEnable, 0},
        {IM_CULL_FACE, true, RenderState::CullMode,
         uint32_t(Cull::CCW)}, // the stored mode starts CCW
        {IM_CULL_FACE, false, RenderState::CullMode, uint32_t(Cull::None)},
    };
    for (const Case& c : cases) {
        c.enable ? ID::Enable(c.code) : ID::Disable(c.code);
        EXPECT_EQ(RS(c.state), c.value) << "code " << c.code << (c.enable ? " on" : " off");
    }

    // Codes with no device effect make no call at all.
    device.ClearLog();
    ID::Enable(IM_LIGHT2);
    ID::Enable(IM_TEXTURE);
    ID::Enable(999);
    ID::Disable(999);
    EXPECT_TRUE(device.Calls().empty());

    ID::Disable(IM_LIGHT2);
    ASSERT_EQ(device.Calls().size(), 1u);
    EXPECT_EQ(device.Calls()[0].kind, CallKind::LightEnable);
    EXPECT_EQ(device.Calls()[0].a, 2u);

    // A light's record reaches the device when it is enabled, with the direction negated.
    const float dir[3] = {0, 0, 1};
    const float col[4] = {0.5f, 0.25f, 1, 1};
    ID::Light(IM_LIGHT1, IM_LIGHT_DIRECTION, dir);
    ID::Light(IM_LIGHT1, IM_LIGHT_COLOUR, col);
    ID::Enable(IM_LIGHT1);
    EXPECT_TRUE(device.IsLightEnabled(1));
    EXPECT_EQ(device.GetLight(1).direction, Vec3(0, 0, -1));
    EXPECT_FLOAT_EQ(device.GetLight(1).diffuse.g, 0.25f);
    ID::Enable(IM_LIGHT0);
    EXPECT_NEAR(device.GetLight(0).direction.x, 0.70711f, 1e-5f);
    EXPECT_NEAR(device.GetLight(0).direction.z, -0.70711f, 1e-5f);

    // Cull mode is stored and set at once, even while culling is off; Enable uses the stored one.
    ID::CullFace(IM_CULL_CW);
    EXPECT_EQ(RS(RenderState::CullMode), uint32_t(Cull::CW));
    ID::Disable(IM_CULL_FACE);
    ID::Enable(IM_CULL_FACE);
    EXPECT_EQ(RS(RenderState::CullMode), uint32_t(Cull::CW));

    ID::DepthFunc(IM_DEPTH_LESS);
    EXPECT_EQ(RS(RenderState::ZFunc), uint32_t(Cmp::Less));
    ID::DepthMask(false);
    EXPECT_EQ(RS(RenderState::ZWriteEnable), 0u);

    device.SetRenderState(RenderState::SrcBlend, uint32_t(Blend::One));
    ID::BlendFunc(IM_ONE, IM_ONE); // additive with source alpha
    EXPECT_EQ(RS(RenderState::SrcBlend), uint32_t(Blend::SrcAlpha));
    EXPECT_EQ(RS(RenderState::DestBlend), uint32_t(Blend::One));
    ID::BlendFunc(IM_SRC_ALPHA, 12345); // unknown destination keeps the device's
    EXPECT_EQ(RS(RenderState::DestBlend), uint32_t(Blend::One));
}

TEST_F(ImmediateDrawTest, PrimitiveKindsGiveDeviceTypesAndCounts) {
    struct Case {
        int kind;
        int n;
        PrimitiveType type;
        uint32_t primitives; // 0: no draw at all
    };
    const Case cases[] = {
        {IM_LINES, 5, PrimitiveType::LineList, 2},
        {IM_LINES, 1, PrimitiveType::LineList, 0},
        {IM_LINE_STRIP, 4, PrimitiveType::LineStrip, 3},
        {IM_LINE_STRIP_ALT, 2, PrimitiveType::LineStrip, 1},
        {IM_QUAD_STRIP, 6, PrimitiveType::TriangleStrip, 4},
        {IM_QUAD_STRIP, 3, PrimitiveType::TriangleStrip, 0},
        {IM_TRIANGLES, 7, PrimitiveType::TriangleList, 2},
        {IM_POINTS, 3, PrimitiveType::PointList, 3},
        {IM_TRIANGLE_FAN, 5, PrimitiveType::TriangleFan, 3},
        {IM_POLYGON, 4, PrimitiveType::TriangleFan, 2},
        {IM_TRIANGLE_STRIP, 3, PrimitiveType::TriangleStrip, 1},
        {IM_TRIANGLE_STRIP, 2, PrimitiveType::TriangleStrip, 0},
        {77, 6, PrimitiveType::TriangleList, 0},
    };
    for (const Case& c : cases) {
        device.ClearLog();
        ID::Begin(c.kind);
        for (int i = 0; i < c.n; ++i) ID::Vertex3(float(i), 0, 0);
        ID::End();
        if (c.primitives == 0) {
            EXPECT_EQ(device.DrawCount(), 0u) << "kind " << c.kind;
            continue;
        }
        ASSERT_EQ(device.DrawCount(), 1u) << "kind " << c.kind; // one draw per End
        const RecordedDraw& d = device.Draws()[0];
        EXPECT_EQ(d.type, c.type) << "kind " << c.kind;
        EXPECT_EQ(d.primitiveCount, c.primitives) << "kind " << c.kind;
        EXPECT_EQ(d.stride, 36u);
        EXPECT_EQ(d.state.fvf, Fvf::XYZ | Fvf::Normal | Fvf::Diffuse | Fvf::Tex1);
        EXPECT_EQ(d.state.renderStates[size_t(RenderState::Lighting)], 0u);
    }
}

TEST_F(ImmediateDrawTest, QuadsBecomeTwoTrianglesEach) {
    ID::Begin(IM_QUADS);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        ID::TexCoord2(corners[i][0], corners[i][1]);
        ID::ColourARGB(0xFF000000u | uint32_t(i));
        ID::Vertex2(corners[i][0], corners[i][1]);
    }
    EXPECT_EQ(ID::Count(), 6u);
    ID::End();
    ASSERT_EQ(device.DrawCount(), 1u);
    const RecordedDraw& d = device.Draws()[0];
    EXPECT_EQ(d.type, PrimitiveType::TriangleList);
    EXPECT_EQ(d.primitiveCount, 2u);
    // a, b, c, d is drawn as (a, b, c) and (d, a, c), each corner with its own attributes.
    const int expected[6] = {0, 1, 2, 3, 0, 2};
    for (int i = 0; i < 6; ++i) {
        const D3D_CTN_VERT v = d.Vertex<D3D_CTN_VERT>(uint32_t(i));
        EXPECT_EQ(v.colour & 0xFF, uint32_t(expected[i])) << i;
        EXPECT_FLOAT_EQ(v.x, corners[expected[i]][0]);
        EXPECT_FLOAT_EQ(v.u, corners[expected[i]][0]);
        EXPECT_FLOAT_EQ(v.z, 0.999f); // the 2D depth
    }

    // Seven corners: one quad (six entries) and three loose vertices make a third triangle.
    device.ClearLog();
    ID::Begin(IM_QUADS);
    for (int i = 0; i < 7; ++i) ID::Vertex2(float(i), 0);
    EXPECT_EQ(ID::Count(), 9u);
    ID::End();
    ASSERT_EQ(device.DrawCount(), 1u);
    EXPECT_EQ(device.Draws()[0].primitiveCount, 3u);
}

TEST_F(ImmediateDrawTest, NothingReachesTheDeviceWhileDrawingIsDisabled) {
    ID::DrawingEnabled = false;
    device.ClearLog();
    ID::BindTexture(IM_TEXTURE, 3);
    ID::Begin(IM_TRIANGLES);
    for (int i = 0; i < 3; ++i) ID::Vertex3(0, 0, float(i));
    ID::End();
    EXPECT_TRUE(device.Calls().empty());

    // The end hook takes the primitive instead of the device.
    ID::DrawingEnabled = true;
    static int hookCalls;
    static unsigned hookCount;
    hookCalls = 0;
    ID::EndHook = [] {
        ++hookCalls;
        hookCount = ID::Count();
    };
    ID::Begin(IM_POINTS);
    ID::Vertex3(1, 2, 3);
    ID::Vertex3(4, 5, 6);
    ID::End();
    ID::EndHook = nullptr;
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(hookCount, 2u);
    EXPECT_EQ(device.DrawCount(), 0u);
}

TEST_F(ImmediateDrawTest, ColoursPackAndClampAsDocumented) {
    ID::Colour3(2, -1, 0.5f);
    EXPECT_EQ(ID::CurrentColour(), 0xFFFF007Fu);
    ID::Colour4(0.5f, 0, 1, 2);
    EXPECT_EQ(ID::CurrentColour(), 0xFF7F00FFu);
    ID::Colour4(0, 0, 0, -3);
    EXPECT_EQ(ID::CurrentColour(), 0x00000000u);
    const float rgb[3] = {1, 0.2f, 0};
    ID::Colour3v(rgb);
    EXPECT_EQ(ID::CurrentColour(), 0xFFFF3300u);
}

TEST_F(ImmediateDrawTest, MatricesPreMultiplyAndUploadOnlyChanges) {
    ID::InvalidateTransforms();
    ID::MatrixMode(IM_WORLD);
    ID::LoadIdentity();
    ID::Rotate(90, 0, 0, 1);
    const Vec3 p = ID::TransformPoint(Vec3(1, 0, 0));
    EXPECT_NEAR(p.x, 0, 1e-6f);
    EXPECT_NEAR(p.y, -1, 1e-6f);

    // The newest operation applies first: translate then scale -> scaled first.
    ID::LoadIdentity();
    ID::Translate(10, 0, 0);
    ID::Scale(2, 2, 2);
    EXPECT_NEAR(ID::TransformPoint(Vec3(1, 0, 0)).x, 12, 1e-5f);
    EXPECT_NEAR(ID::TransformNormal(Vec3(1, 0, 0), 0.5f).x, 1, 1e-6f);

    ID::MatrixMode(IM_PROJECTION);
    ID::LoadIdentity();
    ID::Frustum(-0.1, 0.1, -0.1, 0.1, 0.039, 200);
    EXPECT_NEAR(ID::ProjectionTop()->m[0][0], 1.56f, 1e-5f);
    EXPECT_NEAR(ID::ProjectionTop()->m[1][1], 1.56f, 1e-5f);
    EXPECT_EQ(ID::ProjectionTop()->m[2][3], 1.0f);
    ID::MatrixMode(12345); // unknown: keeps the projection stack
    EXPECT_EQ(ID::CurrentStack(), 2);
    ID::MatrixMode(IM_WORLD_ALT);
    EXPECT_EQ(ID::CurrentStack(), 0);

    device.ClearLog();
    ID::UploadTransforms();
    EXPECT_EQ(device.CountCalls(CallKind::SetTransform),
              2u); // world and projection changed, view did not
    ID::UploadTransforms();
    EXPECT_EQ(device.CountCalls(CallKind::SetTransform), 2u);
    EXPECT_EQ(device.GetTransform(TransformState::Projection), *ID::ProjectionTop());
    ID::InvalidateTransforms();
    EXPECT_EQ(device.CountCalls(CallKind::SetTransform), 5u);
}

TEST_F(ImmediateDrawTest, UnProjectMapsTheViewportCentreAndEdge) {
    // Back buffer 1024 x 768; a perspective with unit scales; the model-view moves the world 3 along x.
    Matrix proj = MatrixIdentity();
    proj.m[2][3] = 1;
    proj.m[3][3] = 0;
    const Matrix modelView = MatrixTranslation(-3, 0, 0);
    float x = 0, y = 0, z = 0;
    ID::UnProject(512, 384, 5, modelView, proj, 0, 0, 1024, 768, &x, &y, &z);
    EXPECT_NEAR(x, 3, 1e-5f); // the inverse model-view puts the point back where the world is
    EXPECT_NEAR(y, 0, 1e-5f);
    EXPECT_NEAR(z, -5, 1e-5f);
    ID::UnProject(1024, 384, 2, modelView, proj, 0, 0, 1024, 768, &x, &y, &z);
    EXPECT_NEAR(x, 3 + 2, 1e-5f); // the right edge at unit scale: one unit per unit of distance
    // A degenerate projection or viewport gives the origin, not NaNs.
    ID::UnProject(1, 1, 1, modelView, Matrix(), 0, 0, 1024, 768, &x, &y, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(z, 0);
}

TEST_F(ImmediateDrawTest, StacksAreGuardedAtBothEnds) {
    ID::MatrixMode(IM_VIEW);
    ID::LoadIdentity();
    ID::Translate(1, 2, 3);
    const Matrix base = *ID::ViewTop();
    for (int i = 0; i < 20; ++i) {
        ID::PushMatrix();
        ID::Translate(1, 0, 0);
    }
    EXPECT_EQ(ID::StackDepth(1), ID::kStackDepth - 1);
    for (int i = 0; i < 20; ++i) ID::PopMatrix();
    EXPECT_EQ(ID::StackDepth(1), 0);
    EXPECT_EQ(*ID::ViewTop(), base);
    ID::PopMatrix(); // below the bottom: stays there
    EXPECT_EQ(ID::StackDepth(1), 0);
    EXPECT_EQ(*ID::ViewTop(), base);
    ID::PushMatrix();
    EXPECT_EQ(*ID::ViewTop(), base); // a push copies the previous top
    EXPECT_EQ(ID::StackDepth(0), 0); // other stacks untouched
}

TEST_F(ImmediateDrawTest, LongPrimitivesAreDrawnInPieces) {
    // Triangles: every vertex lands in exactly one drawn triangle.
    ID::Begin(IM_TRIANGLES);
    const unsigned n =
        ID::kMaxVertices + 1000 + 1; // 321001 = 107000 triangles and one loose vertex
    for (unsigned i = 0; i < n; ++i) ID::Vertex3(float(i), 0, 0);
    ID::End();
    ASSERT_EQ(device.DrawCount(), 2u);
    EXPECT_EQ(device.Draws()[0].primitiveCount + device.Draws()[1].primitiveCount, n / 3);
    // The second piece starts with the triangle the first could not finish.
    EXPECT_FLOAT_EQ(device.Draws()[1].Vertex<D3D_CTN_VERT>(0).x,
                    float(ID::kMaxVertices - ID::kMaxVertices % 3));
    device.ClearLog();

    // A triangle strip keeps its last two vertices and its winding parity.
    ID::Begin(IM_TRIANGLE_STRIP);
    for (unsigned i = 0; i < ID::kMaxVertices + 10; ++i) ID::Vertex3(float(i), 0, 0);
    ID::End();
    ASSERT_EQ(device.DrawCount(), 2u);
    EXPECT_EQ(device.Draws()[0].primitiveCount + device.Draws()[1].primitiveCount,
              ID::kMaxVertices + 8);
    EXPECT_FLOAT_EQ(device.Draws()[1].Vertex<D3D_CTN_VERT>(0).x, float(ID::kMaxVertices - 2));
    device.ClearLog();

    // A fan keeps its centre.
    ID::Begin(IM_TRIANGLE_FAN);
    for (unsigned i = 0; i < ID::kMaxVertices + 5; ++i) ID::Vertex3(float(i), 0, 0);
    ID::End();
    ASSERT_EQ(device.DrawCount(), 2u);
    EXPECT_EQ(device.Draws()[0].primitiveCount + device.Draws()[1].primitiveCount,
              ID::kMaxVertices + 3);
    EXPECT_FLOAT_EQ(device.Draws()[1].Vertex<D3D_CTN_VERT>(0).x, 0.0f);
    device.ClearLog();

    // Quads break between quads.
    ID::Begin(IM_QUADS);
    const unsigned quads = 60000; // 360000 array entries
    for (unsigned i = 0; i < quads * 4; ++i) ID::Vertex2(float(i), 0);
    ID::End();
    ASSERT_EQ(device.DrawCount(), 2u);
    EXPECT_EQ(device.Draws()[0].primitiveCount + device.Draws()[1].primitiveCount, quads * 2);
}

// Every wrapper counts the draws it hands on, pieces of a long primitive each; a reset zeroes the
// count and a draw with no device behind it counts nothing.
TEST_F(ImmediateDrawTest, DrawCountFollowsEveryWrapper) {
    const D3D_CTN_VERT triangle[3]{};
    ID::ResetDrawCalls();
    ID::DrawPrimitiveUP(PrimitiveType::TriangleList, 1, triangle, sizeof(D3D_CTN_VERT));
    ID::DrawPrimitive(PrimitiveType::TriangleList, 0, 1);
    ID::DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 3, 0, 1);
    ID::Begin(IM_TRIANGLES);
    for (unsigned i = 0; i < ID::kMaxVertices + 3; ++i) ID::Vertex3(float(i), 0, 0);
    ID::End(); // two pieces
    EXPECT_EQ(device.DrawCount(), 5u);
    EXPECT_EQ(ID::DrawCalls(), 5);

    ID::ResetDrawCalls();
    EXPECT_EQ(ID::DrawCalls(), 0);
    ID::SetDevice(nullptr);
    ID::DrawPrimitive(PrimitiveType::TriangleList, 0, 1);
    EXPECT_EQ(ID::DrawCalls(), 0);
}

TEST_F(ImmediateDrawTest, ClearUsesTheStoredRectangleAndItsBits) {
    ID::Viewport(10, 20, 100, 50);
    int vp[4] = {-1, -1, -1, -1};
    ID::GetViewport(1, vp);
    EXPECT_EQ(vp[0], 10);
    EXPECT_EQ(vp[3], 50);
    int untouched[4] = {-1, -1, -1, -1};
    ID::GetViewport(0, untouched);
    EXPECT_EQ(untouched[0], -1);
    EXPECT_EQ(device.CountCalls(CallKind::SetViewport), 0u); // not the device viewport

    ID::ClearColour(1, 0, 0.5f, 1);
    device.ClearLog();
    ID::Clear(IM_CLEAR_COLOUR | IM_CLEAR_DEPTH);
    ID::Clear(IM_CLEAR_DEPTH);
    ID::Clear(1); // neither bit
    ASSERT_EQ(device.CountCalls(CallKind::Clear), 2u);
    const RecordedCall& both = device.Calls()[0];
    EXPECT_EQ(both.a, ClearFlag::Target | ClearFlag::ZBuffer | ClearFlag::Stencil);
    EXPECT_EQ(both.b, 0xFFFF007Fu);
    EXPECT_FLOAT_EQ(both.f, 1.0f);
    EXPECT_EQ(device.Calls()[1].a,
              ClearFlag::ZBuffer | ClearFlag::Stencil); // a depth clear keeps the colour
}

TEST_F(ImmediateDrawTest, GeomBufferCreatesLocksAndReleases) {
    CGeomBuffer g;
    EXPECT_EQ(g.vertexCount, 0);
    EXPECT_FALSE(g.vertexBuffer);
    g.vertexCount = 4;
    g.vertexStride = 36;
    g.indexCount = 6;
    ASSERT_TRUE(g.Create());
    EXPECT_EQ(g.vertexBuffer->Size(), 144u);
    EXPECT_EQ(g.indexBuffer->Size(), 12u);
    EXPECT_EQ(g.indexBuffer->GetFormat(), Format::Index16);
    EXPECT_NE(g.LockVertices(), nullptr);
    g.UnlockVertices();
    uint16_t* idx = g.LockIndices();
    ASSERT_NE(idx, nullptr);
    idx[5] = 3;
    g.UnlockIndices();
    g.Release();
    EXPECT_FALSE(g.vertexBuffer);
    EXPECT_EQ(g.LockVertices(), nullptr);

    CGeomBuffer noIndices;
    noIndices.vertexCount = 3;
    noIndices.vertexStride = 56;
    ASSERT_TRUE(noIndices.Create());
    EXPECT_FALSE(noIndices.indexBuffer);
}

} // namespace
