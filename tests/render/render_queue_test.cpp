// The render queue through the recording device: buckets in their order, nodes of a material
// last-queued first with one texture and one stream binding per run, the two-sided fixed-function
// material, the shadow pass's technique, the queue's capacity, and the outline's enlargement.

#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/effect.h"
#include "render/render_fixture.h"
#include "render/render_queue.h"

namespace ID = ImmediateDraw;

namespace {

class RenderQueueTest : public RecordedDrawing {
protected:
    // Pushes the item with the world top translated to (x, 0, 0).
    void PushAt(CRenderQueue& q, CRenderItem* item, float x) {
        *ID::WorldTop() = MatrixTranslation(x, 0, 0);
        EXPECT_TRUE(q.Push(item));
    }
    std::vector<const RecordedDraw*> IndexedDraws() const {
        std::vector<const RecordedDraw*> out;
        for (const RecordedDraw& d : device.Draws())
            if (d.kind == CallKind::DrawIndexedPrimitive) out.push_back(&d);
        return out;
    }
};

TEST_F(RenderQueueTest, BucketsDrawInOrderAndNodesLastQueuedFirst) {
    ShadersEnabled = false;
    CRenderQueue q;
    CSModel* tri = Model(kTriangleObj);
    CSModel* box = Model(kBoxObj);
    const int texA = Slot("A.BMP", {0, 0, 255}), texB = Slot("B.BMP", {0, 255, 0}),
              texC = Slot("C.BMP", {255, 0, 0});
    RenderMaterial* plain = q.FindOrAddMaterial({texA, 0, kTechRenderBuild, nullptr});
    RenderMaterial* second = q.FindOrAddMaterial({texB, 1, kTechRenderBuildA, nullptr});
    RenderMaterial* first = q.FindOrAddMaterial({texC, 2, kTechRenderBuild, nullptr});
    EXPECT_EQ(q.FindOrAddMaterial({texA, 0, kTechRenderBuild, nullptr}), plain)
        << "one key, one material";
    EXPECT_EQ(q.Bucket(0).size(), 1u);
    EXPECT_EQ(q.Bucket(1).size(), 1u);
    EXPECT_EQ(q.Bucket(2).size(), 1u);

    CRenderSimple house; // one model
    house.models[0] = tri;
    house.materials[0] = plain;
    CRenderSimple hall; // two models: the second in bucket 2
    hall.models[0] = box;
    hall.materials[0] = first;
    hall.models[1] = tri;
    hall.materials[1] = second;
    PushAt(q, &house, 1);
    PushAt(q, &hall, 2);
    PushAt(q, &house, 3);
    device.ClearLog();
    q.Flush();
    EXPECT_EQ(q.Count(), 0);

    // Bucket 0 (flags 2): the hall's box. Bucket 1: the houses, last queued first. Bucket 2: the
    // hall's second model, drawn in passes 0 and 1 with blending (pass 2 only sets culling).
    struct Expect {
        Texture* texture;
        float x;
        uint32_t triangles;
        uint32_t blend;
        Cull cull;
    };
    const Expect expect[] = {
        {handler->Texture(texC), 2, 12, 0, Cull::CW}, {handler->Texture(texA), 3, 1, 0, Cull::CW},
        {handler->Texture(texA), 1, 1, 0, Cull::CW},  {handler->Texture(texB), 2, 1, 1, Cull::CW},
        {handler->Texture(texB), 2, 1, 1, Cull::CW},
    };
    const auto draws = IndexedDraws();
    ASSERT_EQ(draws.size(), std::size(expect));
    for (size_t i = 0; i < draws.size(); ++i) {
        const DeviceState& s = draws[i]->state;
        EXPECT_EQ(s.textures[0], expect[i].texture) << "draw " << i;
        EXPECT_FLOAT_EQ(s.transforms[size_t(TransformState::World)](3, 0), expect[i].x) << i;
        EXPECT_EQ(draws[i]->primitiveCount, expect[i].triangles) << i;
        EXPECT_EQ(s.renderStates[size_t(RenderState::AlphaBlendEnable)], expect[i].blend) << i;
    }
    // The two houses share their model: one stream binding for the run.
    size_t streams = 0;
    for (const RecordedCall& c : device.Calls()) streams += c.kind == CallKind::SetStreamSource;
    EXPECT_EQ(streams, 5u) << "box, triangle (houses), triangle in each of the three passes";
    EXPECT_EQ(device.GetRenderState(RenderState::CullMode), uint32_t(Cull::CCW))
        << "pass 2 of the two-sided material leaves counter-clockwise culling";
    EXPECT_EQ(device.GetRenderState(RenderState::AlphaTestEnable), 1u);
    EXPECT_EQ(plain->nodes, nullptr);
    EXPECT_EQ(second->nodes, nullptr);
}

// Techniques told apart by the alpha reference each pass sets.
const char* const kQueueEffect = R"(fx 1
param mat4 g_mWVP;
param mat4 g_mWorld;
param vec4 g_vEye;
texture g_txScene;
glsl vertex VS { void main() { gl_Position = g_mWVP * vec4(a_Position, 1.0); } }
glsl fragment PS { void main() { fx_Output(texture(g_txScene, vec2(0.0))); } }
technique RenderBuild { pass P0 { vertex = VS; fragment = PS; AlphaRef = 11; } }
technique RenderBuildA { pass P0 { vertex = VS; fragment = PS; AlphaRef = 22; } }
technique RenderShadowB { pass P0 { vertex = VS; fragment = PS; AlphaRef = 33; } }
)";

TEST_F(RenderQueueTest, EffectPathUsesEachMaterialsTechniqueAndTheShadowPassItsOwn) {
    ShadersEnabled = true;
    ASSERT_TRUE(CRenderer::CreateEffect(kQueueEffect));
    CRenderQueue q;
    CSModel* tri = Model(kTriangleObj);
    const int texA = Slot("A.BMP", {0, 0, 255}), texB = Slot("B.BMP", {0, 255, 0});
    CRenderSimple a, b;
    a.models[0] = b.models[0] = tri;
    a.models[1] = tri;
    a.materials[0] = q.FindOrAddMaterial({texA, 0, kTechRenderBuild, nullptr});
    a.materials[1] = q.FindOrAddMaterial({texA, 1, kTechRenderBuildA, nullptr});
    b.materials[0] = q.FindOrAddMaterial({texB, 0, kTechRenderBuild, nullptr});
    for (const bool shadow : {false, true}) {
        ShadowPassActive = shadow;
        PushAt(q, &a, 0);
        PushAt(q, &b, 5);
        device.ClearLog();
        q.Flush();
        const auto draws = IndexedDraws();
        ASSERT_EQ(draws.size(), 3u);
        const uint32_t expected[3][2] = {{11, 0}, {11, 1}, {22, 0}}; // technique, texture B?
        for (size_t i = 0; i < 3; ++i) {
            const DeviceState& s = draws[i]->state;
            EXPECT_EQ(s.renderStates[size_t(RenderState::AlphaRef)], shadow ? 33u : expected[i][0])
                << "draw " << i << (shadow ? " (shadow pass)" : "");
            EXPECT_EQ(s.textures[0], handler->Texture(expected[i][1] ? texB : texA)) << i;
        }
    }
    // The node matrices went to the effect: the last draw's world is item a's.
    Matrix world;
    ASSERT_TRUE(GetEffect()->GetMatrix(GetEffect()->GetParameterByName("g_mWorld"), world));
    EXPECT_FLOAT_EQ(world(3, 0), 0.0f);
}

TEST_F(RenderQueueTest, AFullQueueDropsAndCountsTheSurplus) {
    ShadersEnabled = false;
    CRenderQueue q;
    CSModel* tri = Model(kTriangleObj);
    CRenderSimple item;
    item.models[0] = tri;
    item.materials[0] = q.FindOrAddMaterial({-1, 0, kTechRenderBuild, nullptr});
    for (int i = 0; i < kRenderQueueSize; ++i) ASSERT_TRUE(q.Push(&item));
    EXPECT_FALSE(q.Push(&item));
    EXPECT_FALSE(q.Push(&item));
    EXPECT_EQ(q.Count(), kRenderQueueSize);
    EXPECT_EQ(q.Dropped(), 2);
    device.ClearLog();
    q.Flush();
    EXPECT_EQ(IndexedDraws().size(), size_t(kRenderQueueSize));
    // Every node went back to the pool: a second full frame takes no new block.
    const int blocks = RenderNodePool::BlockCount();
    for (int i = 0; i < kRenderQueueSize; ++i) q.Push(&item);
    q.Flush();
    EXPECT_EQ(RenderNodePool::BlockCount(), blocks);
}

TEST_F(RenderQueueTest, OutlineEnlargesTheModelAroundItsBase) {
    CSModel* box = Model(kBoxObj);
    CRenderSimple item;
    item.models[0] = box;
    item.Include(*box);
    EXPECT_FLOAT_EQ(item.Bounds()[5], 5.0f);
    float sphere[4];
    item.BoundingSphere(sphere);
    EXPECT_FLOAT_EQ(sphere[2], 2.5f);
    EXPECT_FLOAT_EQ(sphere[3], Vec3Length(Vec3{5, 5, 2.5f}));
    device.ClearLog();
    item.DrawOutline(0);
    const auto draws = IndexedDraws();
    ASSERT_EQ(draws.size(), 2u);
    // Level 0 on a box 10 wide and 5 high: x and y by 1.024, z by 1.096, lowered 0.24 first.
    const Matrix& w = draws[0]->state.transforms[size_t(TransformState::World)];
    EXPECT_NEAR(w(0, 0), 1.024f, 1e-5f);
    EXPECT_NEAR(w(1, 1), 1.024f, 1e-5f);
    EXPECT_NEAR(w(2, 2), 1.096f, 1e-5f);
    EXPECT_NEAR(w(3, 2), -0.24f * 1.096f, 1e-5f);
    EXPECT_EQ(draws[0]->state.renderStates[size_t(RenderState::CullMode)], uint32_t(Cull::CCW));
    EXPECT_EQ(draws[0]->state.renderStates[size_t(RenderState::ZWriteEnable)], 1u);
    EXPECT_EQ(draws[1]->state.renderStates[size_t(RenderState::CullMode)], uint32_t(Cull::CW));
    EXPECT_EQ(draws[1]->state.renderStates[size_t(RenderState::ZWriteEnable)], 0u);
    EXPECT_EQ(draws[0]->state.fvf, Fvf::XYZ | Fvf::Tex1);
    EXPECT_TRUE(MatrixIsIdentity(*ID::WorldTop())) << "the world stack is restored";
    // Level 2 only sets the blend; nothing is drawn.
    device.ClearLog();
    item.DrawOutline(2);
    EXPECT_TRUE(IndexedDraws().empty());
}

} // namespace
