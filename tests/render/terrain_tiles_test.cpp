// The terrain tile pass through the recording device: one chunk per ground layer the land uses,
// drawn blended in layer order in both forms (effect and fixed function), the baked lighting of
// the fixed-function form, no ground in the shadow pass, and rebuilds only when asked for.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "core/noise.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/recording_device.h"
#include "render/immediate_draw.h"
#include "render/land_grid.h"
#include "render/render_flags.h"
#include "render/renderer.h"
#include "shipped_text.h"
#include "render/terrain_chunk.h"
#include "world/world_map.h"

namespace ID = ImmediateDraw;

namespace {

// Gives the tests below one grid built from the same cell, a device that records draws, and known
// values for the global switches that DrawTerrain depends on.
class TerrainTiles : public ::testing::Test {
protected:
    // The device is set before ID::Init runs. Both switches are forced off, so a test starts in
    // the fixed-function form and outside the shadow pass, whatever ran earlier.
    void SetUp() override {
        InitNoise();
        ID::ResetForTests();
        ID::SetDevice(&device);
        ID::Init();
        ShadersEnabled = false;
        ShadowPassActive = false;
        grid = std::make_unique<CLandGrid>();
        grid->SelectCell(TERRAIN_OASIS, 42);
        // Collects the expected layers from the land itself, not from the chunks under test. Bit i
        // of a triangle's mask stands for layer i, so a mask of 5 adds layers 0 and 2.
        for (int r = 0; r < CLandGrid::kSize - 1; ++r)
            for (int c = 0; c < CLandGrid::kSize - 1; ++c)
                for (const LandTriangle& t : grid->Cell(c, r).triangles)
                    for (int i = 0; i < kLandLayers; ++i)
                        if (t.mask & (1u << i)) layersUsed.insert(i);
    }
    // The switches are globals that outlive the fixture, so they are put back here for later
    // tests. The grid and renderer are released first, while the device still exists.
    void TearDown() override {
        grid.reset();
        renderer.reset();
        ShadersEnabled = true;
        ShadowPassActive = false;
        TerrainRebuildRequested = true;
        ID::ResetForTests();
    }

    // Declared first and so destroyed last, after the members that may have used it.
    RecordingDevice device;
    // Stays empty until a test needs the effect form.
    std::unique_ptr<CRenderer> renderer;
    std::unique_ptr<CLandGrid> grid;
    // A sorted set, so walking it gives the layers in the order the draws must follow.
    std::set<int> layersUsed;
};

TEST_F(TerrainTiles, OneChunkPerUsedLayerDrawnBlendedInLayerOrder) {
    // Two layers are needed for an order to exist, and at least one must be unused to show that
    // unused layers get no chunk.
    ASSERT_GE(layersUsed.size(), 2u);
    ASSERT_LT(layersUsed.size(), size_t(kLandLayers));
    for (const bool shaders : {false, true}) {
        SCOPED_TRACE(shaders ? "effect" : "fixed function");
        if (shaders) {
            renderer = std::make_unique<CRenderer>();
            ASSERT_TRUE(CRenderer::CreateEffect(ShippedEffectText()));
        }
        ShadersEnabled = shaders;
        // The grid is kept between the two rounds, but the first round's draws must not be counted
        // in the second.
        device.ClearLog();
        grid->DrawTerrain();

        int chunks = 0;
        // A chunk with a negative layer is not counted as holding ground.
        for (const TerrainChunk* chunk : grid->Chunks()) chunks += chunk->layer >= 0;
        EXPECT_EQ(chunks, int(layersUsed.size()));
        // Fatal on a mismatch, because the loop below steps through draws, chunks and layers
        // together with one index.
        ASSERT_EQ(device.DrawCount(), layersUsed.size());
        int previous = -1;
        auto layer = layersUsed.begin();
        for (size_t i = 0; i < device.DrawCount(); ++i, ++layer) {
            const RecordedDraw& d = device.Draws()[i];
            const TerrainChunk* chunk = grid->Chunks()[i];
            EXPECT_GT(chunk->layer, previous);
            EXPECT_EQ(chunk->layer, *layer);
            previous = chunk->layer;
            EXPECT_EQ(d.kind, CallKind::DrawPrimitive);
            EXPECT_EQ(d.type, PrimitiveType::TriangleList);
            // A triangle list shares no vertices between triangles: 10 triangles take 30 vertices.
            EXPECT_EQ(d.primitiveCount * 3, uint32_t(chunk->vertexCount));
            EXPECT_EQ(d.stride, 36u);
            const auto& rs = d.state.renderStates;
            EXPECT_EQ(rs[size_t(RenderState::AlphaBlendEnable)], 1u);
            EXPECT_EQ(rs[size_t(RenderState::SrcBlend)], uint32_t(Blend::SrcAlpha));
            EXPECT_EQ(rs[size_t(RenderState::DestBlend)], uint32_t(Blend::InvSrcAlpha));
            EXPECT_EQ(rs[size_t(RenderState::ZFunc)], uint32_t(Cmp::LessEqual));
            EXPECT_EQ(rs[size_t(RenderState::CullMode)], uint32_t(Cull::CW));
            EXPECT_EQ(d.state.samplerStates[0][size_t(SamplerState::AddressU)],
                      uint32_t(TexAddress::Wrap));
            EXPECT_EQ(d.state.program != nullptr, shaders);
            if (!shaders) {
                // The blend takes the vertex alpha: texture times diffuse on stage 0.
                const auto& stage = d.state.stageStates[0];
                EXPECT_EQ(stage[size_t(TextureStageState::AlphaOp)], uint32_t(TextureOp::Modulate));
                EXPECT_EQ(stage[size_t(TextureStageState::AlphaArg2)],
                          uint32_t(TextureArg::Diffuse));
            }
            // The lowest layer of every triangle is opaque at all three vertices.
            for (uint32_t v = 0; i == 0 && v < d.VertexCount(); ++v) {
                ASSERT_EQ(d.Vertex<D3D_CTN_VERT>(v).colour >> 24, 255u);
            }
        }
        // Blending must be switched off again once the ground is drawn.
        EXPECT_EQ(device.GetRenderState(RenderState::AlphaBlendEnable), 0u);
    }
}

TEST_F(TerrainTiles, FixedFunctionBakesTheLightIntoTheVertices) {
    grid->DrawTerrain();
    ASSERT_GT(device.DrawCount(), 0u);
    bool flatSeen = false, shadedSeen = false;
    for (const RecordedDraw& d : device.Draws())
        for (uint32_t i = 0; i < d.VertexCount(); ++i) {
            const D3D_CTN_VERT v = d.Vertex<D3D_CTN_VERT>(i);
            // Flat ground with normal (0, 0, 1) gives 1.2 * 256 = 307, clamped to 255; a slope
            // with nx -0.6 and nz 0.8 gives 0.4 * 256, cut to 102.
            const int g = std::clamp(int(std::trunc((v.nx + v.nz + 0.2f) * 256.0f)), 0, 255);
            // The top byte is masked off because it carries the blend alpha, not light.
            ASSERT_EQ(v.colour & 0xFFFFFFu, PackARGB(0, g, g, g) & 0xFFFFFFu);
            flatSeen |= v.nz > 0.999f && g == 255;
            shadedSeen |= v.nx < -0.3f && g < 200; // a slope facing -x is darker
        }
    // Without these two checks, land of a single brightness could pass the loop.
    EXPECT_TRUE(flatSeen);
    EXPECT_TRUE(shadedSeen);
}

TEST_F(TerrainTiles, RebuildsOnlyWhenThePlaceChangesOrAMissionStarts) {
    grid->DrawTerrain();
    ASSERT_FALSE(grid->Chunks().empty());
    TerrainChunk* first = grid->Chunks()[0];
    const int built = first->vertexCount;
    first->vertexCount = 3; // a marker a rebuild would overwrite
    grid->DrawTerrain();
    EXPECT_EQ(first->vertexCount, 3);
    TerrainRebuildRequested = true; // as a mission start sets it
    grid->DrawTerrain();
    EXPECT_EQ(first->vertexCount, built);
    // DrawTerrain clears the request itself; otherwise the next draw would rebuild again.
    EXPECT_FALSE(TerrainRebuildRequested);
    // A rebuild reuses the chunks it has.
    EXPECT_EQ(grid->Chunks()[0], first);

    // Switching the shaders on re-bakes: the vertices go back to white.
    renderer = std::make_unique<CRenderer>();
    ASSERT_TRUE(CRenderer::CreateEffect(ShippedEffectText()));
    // The request flag is still false here, so the switch alone has to cause the rebuild.
    ShadersEnabled = true;
    device.ClearLog();
    grid->DrawTerrain();
    ASSERT_GT(device.DrawCount(), 0u);
    EXPECT_EQ(device.Draws()[0].Vertex<D3D_CTN_VERT>(0).colour & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(TerrainTiles, TheShadowPassDrawsNoGround) {
    for (const bool shaders : {false, true}) {
        if (shaders) {
            renderer = std::make_unique<CRenderer>();
            ASSERT_TRUE(CRenderer::CreateEffect(ShippedEffectText()));
        }
        ShadersEnabled = shaders;
        // Set again in both rounds; TearDown clears it.
        ShadowPassActive = true;
        device.ClearLog();
        grid->DrawTerrain();
        // The same grid does draw in both forms outside the shadow pass, as the first test shows,
        // so zero draws here comes from the flag.
        EXPECT_EQ(device.DrawCount(), 0u);
    }
}

} // namespace
