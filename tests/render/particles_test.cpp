// The particle system: the node pool and the three lists, the emitters over frames, the update's
// motion and removal, and the billboard draw through the recording device in both forms.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/random.h"
#include "core/ui_screen.h"
#include "platform/gfx/recording_device.h"
#include "render/immediate_draw.h"
#include "render/particles.h"
#include "render/render_flags.h"
#include "render/renderer.h"
#include "shipped_text.h"

namespace ID = ImmediateDraw;

namespace {

// Particle lists and their node pool outlive a test, so both ends of each test clear them. The
// fixed cosmetic seed makes the emitters' random counts, and so the measured means, the same on
// each run.
class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        ClearParticles();
        CosmeticSrand(1234);
    }
    void TearDown() override { ClearParticles(); }

    // Sums the three lists, so a difference taken around a spawn counts new particles wherever
    // they landed.
    static int Total() { return ParticleCount(0) + ParticleCount(1) + ParticleCount(2); }
};

TEST_F(Particles, UpdateMovesWithTheOldVelocityAndFreesAtTheEndOfLife) {
    ParticleNode* p = NewParticle(GetParticleList(1));
    p->position = Vec3(1, 2, 3);
    p->velocity = Vec3(2, 0, 0);
    p->acceleration = Vec3(0, 0, -4);
    p->life = 1.0f;
    UpdateParticles(0.5f);
    // The step runs position first, then velocity: x = 1 + 2 * 0.5 = 2, and z stays at 3 because
    // its velocity was still 0. Only then does the acceleration give velocity.z = -4 * 0.5 = -2.
    // Swapping the two would put z at 2.
    EXPECT_FLOAT_EQ(p->position.x, 2.0f) << "moved by the velocity from before the step";
    EXPECT_FLOAT_EQ(p->position.z, 3.0f);
    EXPECT_FLOAT_EQ(p->velocity.z, -2.0f);
    EXPECT_FLOAT_EQ(p->age, 0.5f);

    // Paused: nothing moves or ages.
    UpdateParticles(0.0f);
    EXPECT_FLOAT_EQ(p->position.x, 2.0f);
    EXPECT_FLOAT_EQ(p->age, 0.5f);

    // At age == life it goes, leaving its neighbours linked.
    ParticleNode* young = NewParticle(GetParticleList(1));
    young->life = 5.0f;
    ParticleNode* old = NewParticle(GetParticleList(1));
    old->life = 0.25f;
    // New nodes go in at the head, so the list now reads old, young, p. This step unlinks the head
    // and the next one the tail, covering both ends. The ages are sums of quarters and halves,
    // exact in binary, so reaching the life exactly is a dependable test.
    UpdateParticles(0.25f); // old reaches its life; p is at 0.75
    EXPECT_EQ(ParticleCount(1), 2);
    UpdateParticles(0.25f); // p reaches 1.0
    ASSERT_EQ(ParticleCount(1), 1);
    EXPECT_EQ(GetParticleList(1).head, young);
}

TEST_F(Particles, NodesComeFromBlocksOf512AndAreReused) {
    ParticleNodePool& pool = GetParticleNodePool();
    ClearParticles();
    const size_t blocks = pool.BlockCount();
    // Taken while the lists are empty. The loop below runs to spare inclusive, asking for spare +
    // 1 nodes, so just the last request needs a new block.
    const size_t spare = pool.FreeCount();
    // Exhaust what is free and go one past: exactly one new block, its other 511 nodes free.
    for (size_t i = 0; i <= spare; ++i) NewParticle(GetParticleList(0))->life = 1.0f;
    EXPECT_EQ(pool.BlockCount(), blocks + 1);
    EXPECT_EQ(pool.FreeCount(), ParticleNodePool::kNodesPerBlock - 1);
    // All of them die; spawning as many again takes no new block.
    UpdateParticles(1.0f);
    EXPECT_EQ(ParticleCount(0), 0);
    // The pool now holds the earlier spare nodes plus a whole block of 512, so spare + 1 requests
    // fit without growth.
    for (size_t i = 0; i <= spare; ++i) NewParticle(GetParticleList(0))->life = 1.0f;
    EXPECT_EQ(pool.BlockCount(), blocks + 1);
}

TEST_F(Particles, EmittersOverManyCalls) {
    // One row per emitter: the list it must fill, hard limits for a single call, a looser band for
    // the mean over all calls, and the longest life it may give.
    struct Case {
        const char* name;
        int emitter;
        int list;
        int minPerCall, maxPerCall;
        double meanLow, meanHigh; // mean particles per call
        float maxLife;
    };
    // The mean bands leave room for chance. One in six over 600 calls expects 100 particles, and
    // the band 0.12 to 0.22 accepts totals between 72 and 132. For the two rings, 96 to 118 has
    // its midpoint at 107, inside 100 to 114.
    const Case cases[] = {
        {"fire smoke: 0 to 2", EMITTER_SMOKE, 0, 0, 2, 0.9, 1.1, 4.0f},
        {"chimney smoke: one in six", EMITTER_SMOKE_IND, 0, 0, 1, 0.12, 0.22, 4.0f},
        {"sick cloud: one in twelve", EMITTER_SMOKE_SICK, 2, 0, 1, 0.05, 0.12, 3.5f},
        {"demolition: two rings of 48 to 59", EMITTER_DESTROY, 0, 96, 118, 100, 114, 1.4f},
        {"upgrade: 64 to 127 plus up to 63", EMITTER_UPGRADE, 1, 64, 190, 100, 135, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearParticles();
        CParticleSystem system;
        // The minimum starts far above any real count so that the first call replaces it.
        int total = 0, lo = 1 << 30, hi = 0, none = 0;
        const int calls = 600;
        for (int i = 0; i < calls; ++i) {
            // Nothing is updated during the loop, so particles pile up over the 600 calls and each
            // call's yield has to be taken as a difference.
            const int before = Total();
            system.Spawn(c.emitter, Vec3(10, 20, 3), Vec3(0, 0, 1));
            const int n = Total() - before;
            EXPECT_EQ(ParticleCount(c.list), Total()) << "only its own list";
            total += n;
            lo = std::min(lo, n);
            hi = std::max(hi, n);
            none += n == 0;
        }
        EXPECT_GE(lo, c.minPerCall);
        EXPECT_LE(hi, c.maxPerCall);
        EXPECT_GT(double(total) / calls, c.meanLow);
        EXPECT_LT(double(total) / calls, c.meanHigh);
        // Every particle spawned for this row is still listed, since no time has passed; that is
        // also why each age must be exactly 0.
        for (const ParticleNode* p = GetParticleList(c.list).head; p; p = p->next) {
            ASSERT_GT(p->life, 0.0f);
            ASSERT_LE(p->life, c.maxLife);
            ASSERT_EQ(p->age, 0.0f);
        }
        // Every one is gone once the longest life has passed.
        UpdateParticles(c.maxLife + 0.01f);
        EXPECT_EQ(Total(), 0);
    }
}

TEST_F(Particles, TheUpgradeSpiralStartsLargeAndSlow) {
    CosmeticSrand(99);
    // Predicts the spiral's spark count by making the emitter's first draw in advance; seeding
    // again with 99 lets Spawn draw the same number. This depends on the count being the first
    // cosmetic number the emitter takes.
    const int n = CosmeticRand() % 64 + 64;
    CosmeticSrand(99);
    CParticleSystem::Spawn(CUpgradeSpawn::Get(), Vec3(0, 0, 0), Vec3(1, 0, 0));
    const int count = ParticleCount(1);
    ASSERT_GE(count, n);
    // The spiral was pushed first, so its first spark is last in the list.
    const ParticleNode* p = GetParticleList(1).head;
    // The list has no tail access here, so count - 1 steps from the head reach the oldest node.
    for (int i = 0; i < count - 1; ++i) p = p->next;
    EXPECT_GE(p->startSize, 0.2f * 30.0f);
    EXPECT_LE(p->velocity.z, 1.0f) << "no upward speed beyond 0.5 + the 0.5 jitter";
    EXPECT_EQ(p->colour, 0xFFEFDF70u);
}

TEST_F(Particles, CosmeticDrawsLeaveTheGameGeneratorAlone) {
    GameSrand(77);
    const uint32_t state = GameRandState();
    for (int e = 0; e < EMITTER_COUNT; ++e) EmitterById(e)->Spawn(Vec3(5, 5, 1), Vec3(0, 0, 1));
    SpawnDust(Vec3(5, 5, 1));
    SpawnPlagueCloud(Vec3(5, 5, 1));
    // Guards against an empty success: emitters that spawned nothing would also leave the game
    // generator's state unchanged.
    EXPECT_GT(Total(), 0);
    EXPECT_EQ(GameRandState(), state);
    // EMITTER_COUNT is the first id past the valid range and must give null.
    EXPECT_EQ(EmitterById(EMITTER_COUNT), nullptr);
}

TEST_F(Particles, FadeAndSizeAsDrawn) {
    ParticleNode p;
    p.life = 2.0f;
    p.startSize = 2.0f;
    p.endSize = 6.0f;
    p.colour = 0xFF102030u;
    // The alpha falls with the square of the age fraction scaled to 255. At age 1 of 2 the
    // fraction is 127, and 127 * 127 / 256 = 63 leaves 192; at the end 255 * 255 / 256 = 254
    // leaves 1. Age 3 lies past the life and is held at that last value rather than wrapping
    // round.
    const struct {
        float age;
        uint32_t alpha;
        float size;
    } cases[] = {{0.0f, 255, 2.0f}, {1.0f, 192, 4.0f}, {2.0f, 255 - 254, 6.0f}, {3.0f, 1, 6.0f}};
    for (const auto& c : cases) {
        p.age = c.age;
        SCOPED_TRACE(c.age);
        EXPECT_EQ(ParticleDrawColour(p) >> 24, c.alpha);
        EXPECT_EQ(ParticleDrawColour(p) & 0xFFFFFFu, 0x102030u);
        // Size is compared only within the life; the row at age 3 tests the fade alone.
        if (c.age <= 2.0f) {
            EXPECT_FLOAT_EQ(ParticleDrawSize(p), c.size);
        }
    }
}

// ---- drawing -------------------------------------------------------------------------------------

class ParticleDraw : public Particles {
protected:
    void SetUp() override {
        Particles::SetUp();
        // The drawing layer is reset, given the device and then initialised, in that order, before
        // the renderer is created.
        ID::ResetForTests();
        ID::SetDevice(&device);
        ID::Init();
        savedSize = UIVirtualSize;
        // A 4:3 screen makes H / W = 0.75, which the expected corner offsets rely on.
        UIVirtualSize = {800, 600};
        ShadersEnabled = true;
        renderer = std::make_unique<CRenderer>();
        // Drops whatever the setup itself recorded, so draw counts start from zero.
        device.ClearLog();
    }
    void TearDown() override {
        // The renderer is released while the drawing layer and the device are still in place.
        renderer.reset();
        ShadersEnabled = true;
        UIVirtualSize = savedSize;
        ID::ResetForTests();
        Particles::TearDown();
    }

    RecordingDevice device;
    std::unique_ptr<CRenderer> renderer;
    IntPair savedSize;
};

TEST_F(ParticleDraw, HalfwayThroughItsLifeInBothForms) {
    // The effect created in the first round is not removed for the second, so ShadersEnabled alone
    // selects the form there.
    for (const bool shaders : {true, false}) {
        SCOPED_TRACE(shaders ? "effect" : "fixed function");
        if (shaders) {
            ASSERT_TRUE(CRenderer::CreateEffect(ShippedEffectText()));
        }
        ShadersEnabled = shaders;
        // The camera looks along +y: its right is +x, its up +z.
        *ID::ViewTop() = MatrixLookAtLH(Vec3(0, -10, 0), Vec3(0, 0, 0), Vec3(0, 0, 1));
        *ID::ProjectionTop() = MatrixPerspectiveFovLH(1.0f, 4.0f / 3.0f, 0.5f, 1000.0f);
        ClearParticles();
        ParticleNode* p = NewParticle(GetParticleList(0));
        p->position = Vec3(1, 2, 3);
        p->life = 2.0f;
        p->age = 1.0f;
        p->startSize = 4.0f;
        p->endSize = 8.0f;
        p->colour = 0xFF665544u;
        // Needs only a life: it makes the second list non-empty so that the two lists' blend modes
        // can be compared.
        ParticleNode* spark = NewParticle(GetParticleList(1));
        spark->life = 1.0f;
        device.ClearLog();
        const int depth = ID::StackDepth(0);
        CParticleSystem::Get()->Draw();
        EXPECT_EQ(ID::StackDepth(0), depth);
        ASSERT_EQ(device.DrawCount(), 2u) << "one draw per non-empty list";
        const RecordedDraw& smoke = device.Draws()[0];
        const RecordedDraw& sparks = device.Draws()[1];
        EXPECT_EQ(smoke.primitiveCount, 2u);
        EXPECT_EQ(smoke.stride, 36u);
        EXPECT_EQ(smoke.state.renderStates[size_t(RenderState::DestBlend)],
                  uint32_t(Blend::InvSrcAlpha));
        EXPECT_EQ(sparks.state.renderStates[size_t(RenderState::DestBlend)], uint32_t(Blend::One));
        EXPECT_EQ(smoke.state.renderStates[size_t(RenderState::AlphaBlendEnable)], 1u);
        // Size 6 halfway; corner (1, 1) of the quad is the sixth vertex.
        const D3D_CTN_VERT v = smoke.Vertex<D3D_CTN_VERT>(5);
        EXPECT_EQ(v.colour, 0xC0665544u) << "alpha 255 - 127^2/256 = 192";
        EXPECT_FLOAT_EQ(v.u, 1.0f);
        EXPECT_FLOAT_EQ(v.v, 1.0f);
        // The effect's clip-unit offset is narrowed by H / W; the CPU's world offset is not.
        const float q = shaders ? 0.1f * 600.0f / 800.0f : 0.1f;
        // With size 6 the sideways offset is 6 * 0.1 * 0.75 = 0.45 for the effect and 0.6 on the
        // CPU; the upward one is 0.6 in both.
        EXPECT_NEAR(v.nx, 6.0f * q, 1e-5);
        EXPECT_NEAR(v.ny, 6.0f * 0.1f, 1e-5);
        if (shaders) {
            EXPECT_FLOAT_EQ(v.x, 1.0f) << "the effect moves the corner";
            EXPECT_FLOAT_EQ(v.z, 3.0f);
        } else {
            // The absolute value accepts the corner on either side of the centre; the height below
            // is checked with its sign.
            EXPECT_NEAR(std::abs(v.x - 1.0f), 6.0f * q, 1e-4) << "built on the CPU along the right";
            EXPECT_NEAR(v.z, 3.0f + 0.6f, 1e-4) << "and its up";
        }
        EXPECT_EQ(device.GetRenderState(RenderState::AlphaBlendEnable), 0u) << "blending off after";
    }
}

TEST_F(ParticleDraw, ManyParticlesAreDrawnInSeveralCallsWithoutLoss) {
    // Seven more than one call takes: 10000 particles give 20000 triangles in the first draw, and
    // the remaining 7 give 14 in the second.
    constexpr int kCount = 10000 + 7;
    for (int i = 0; i < kCount; ++i) NewParticle(GetParticleList(2))->life = 1.0f;
    device.ClearLog();
    CParticleSystem::Get()->Draw();
    ASSERT_EQ(device.DrawCount(), 2u);
    EXPECT_EQ(device.Draws()[0].primitiveCount, 20000u);
    EXPECT_EQ(device.Draws()[1].primitiveCount, 14u);
}

TEST_F(ParticleDraw, NothingIsDrawnWithoutParticles) {
    // The setup has emptied all three lists, and an empty list must skip its draw call altogether.
    CParticleSystem::Get()->Draw();
    EXPECT_EQ(device.DrawCount(), 0u);
}

} // namespace
