// The land grid: synthesis for every terrain kind, heights and normals, the layer records the tile
// pass draws, the ray queries the picking and cameras use, and the grid as the ground towns build on.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/noise.h"
#include "render/land_grid.h"
#include "world/world_map.h"

namespace {

constexpr int N = CLandGrid::kSize;

class LandGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitNoise();
        grid = std::make_unique<CLandGrid>();
    }
    void Select(int type, int index) { ASSERT_TRUE(grid->SelectCell(type, index)); }

    std::unique_ptr<CLandGrid> grid;
};

TEST_F(LandGridTest, HeightsFollowTheCellVerticesAndStopAtTheEdge) {
    Select(TERRAIN_MOUNTAIN, 517);
    // Exactly on a corner and a centre the height is that vertex's.
    for (int r : {0, 17, 40, 62})
        for (int c : {0, 9, 33, 61}) {
            const LandCell& cell = grid->Cell(c, r);
            EXPECT_NEAR(grid->HeightAt(cell.centrePosition), cell.centrePosition.z, 1e-4f);
            const Vec3 corner = cell.cornerPosition + Vec3(1e-4f, 1e-4f, 0);
            EXPECT_NEAR(grid->HeightAt(corner), cell.cornerHeight, 2e-3f) << c << "," << r;
        }
    // Halfway from the centre to the middle of the east edge: the mean of the centre and that edge.
    const LandCell& c = grid->Cell(20, 30);
    const float edge = 0.5f * (grid->Cell(21, 30).cornerHeight + grid->Cell(21, 31).cornerHeight);
    EXPECT_NEAR(grid->HeightAt(c.cornerPosition + Vec3(3.0f, 2.0f, 0)),
                0.5f * (c.centrePosition.z + edge), 1e-4f);
    // (-1, 10) lies in column 0 (truncation toward zero) and extrapolates; (252, 10) is outside.
    const float h00 = grid->Cell(0, 2).cornerHeight, h01 = grid->Cell(0, 3).cornerHeight;
    const float hc = grid->Cell(0, 2).centrePosition.z;
    EXPECT_NEAR(grid->HeightAt(Vec3(-1.0f, 10.0f, 0)), 1.5f * 0.5f * (h00 + h01) - 0.5f * hc,
                1e-3f);
    EXPECT_EQ(grid->HeightAt(Vec3(252.0f, 10.0f, 0)), 0.0f);
    EXPECT_EQ(grid->HeightAt(Vec3(NAN, 10.0f, 0)), 0.0f);
    EXPECT_EQ(grid->HeightAt(Vec3(1e30f, -1e30f, 0)), 0.0f);
    EXPECT_EQ(grid->Contains(Vec3(255.0f, 0.0f, 0)), 1.0f);
    EXPECT_EQ(grid->Contains(Vec3(256.0f, 0.0f, 0)), 0.0f);
}

// Pinned values of synthesised land: a change to the noise, the chains or the terrace shows here.
TEST_F(LandGridTest, SynthesisedLandMatchesItsFixtures) {
    struct Fixture {
        int type, index;
        float x, y;
        float height;
    } fixtures[] = {
        {TERRAIN_DESERT, 100, 20.0f, 200.0f, 15.8025f},  // dunes on the western edge
        {TERRAIN_DESERT, 101, 20.0f, 200.0f, 14.1290f},  // the ridge chain of odd cells
        {TERRAIN_MOUNTAIN, 517, 60.0f, 60.0f, 28.9505f}, //
        {TERRAIN_OASIS, 42, 192.0f, 192.0f, 0.9695f},    // the pond
        {TERRAIN_FERTILE_LAND, 7, 230.0f, 40.0f, 11.3055f},
        {TERRAIN_RIVER, 300, 126.0f, 126.0f, 10.0f}, // a whole terrace step in the middle
    };
    for (const Fixture& f : fixtures) {
        grid->SelectCell(f.type, f.index);
        EXPECT_NEAR(grid->HeightAt(Vec3(f.x, f.y, 0)), f.height, 2e-3f)
            << "type " << f.type << " cell " << f.index;
    }
}

TEST_F(LandGridTest, NormalsAreUnitAndFaceUpHillsideAway) {
    Select(TERRAIN_MOUNTAIN, 88);
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) {
            const LandCell& cell = grid->Cell(c, r);
            EXPECT_NEAR(Vec3Length(cell.cornerNormal), 1.0f, 1e-4f);
            EXPECT_NEAR(Vec3Length(cell.centreNormal), 1.0f, 1e-4f);
            ASSERT_GT(cell.centreNormal.z, 0.0f);
        }
    // NormalAt leans away from the rising side.
    int checked = 0;
    for (float x = 10; x < 240; x += 13.0f) {
        const Vec3 p(x, 70.0f, 0);
        const float rise = grid->HeightAt(p + Vec3(0.5f, 0, 0)) - grid->HeightAt(p);
        Vec3 n;
        grid->NormalAt(n, p);
        EXPECT_NEAR(Vec3Length(n), 1.0f, 1e-4f);
        if (std::fabs(rise) > 0.05f) {
            EXPECT_LT(n.x * rise, 0.0f) << x;
            ++checked;
        }
    }
    EXPECT_GT(checked, 3);
}

// Every terrain kind builds land: finite, terraced dry ground in the middle for the town, and the
// mended kinds (Swamp, Lake, Pool) a pond under the water level.
TEST_F(LandGridTest, EveryTerrainKindBuildsLand) {
    for (int type = 0; type < TERRAIN_COUNT; ++type) {
        SCOPED_TRACE(type);
        ASSERT_NE(GetTerrainSynth(type, 5), nullptr);
        Select(type, 5);
        int wet = 0;
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < N; ++c) {
                ASSERT_TRUE(std::isfinite(grid->Cell(c, r).cornerHeight));
                wet += grid->Cell(c, r).cornerHeight < 4.5f;
            }
        const float middle = grid->HeightAt(Vec3(126.0f, 126.0f, 0));
        EXPECT_GE(middle, 2.0f);
        // Terraces: the middle of the area sits on whole-number steps.
        EXPECT_NEAR(middle, std::round(middle), 0.35f);
        const bool pond = type == TERRAIN_OASIS || type == TERRAIN_SWAMP || type == TERRAIN_LAKE ||
                          type == TERRAIN_POOL;
        if (pond) {
            EXPECT_GT(wet, 20);
            EXPECT_LT(grid->HeightAt(Vec3(192.0f, 192.0f, 0)), 4.5f);
        }
    }
    EXPECT_EQ(GetTerrainSynth(TERRAIN_COUNT, 5), nullptr);
    Select(TERRAIN_COUNT, 6); // a type outside the table builds desert, never nothing
    EXPECT_GT(grid->HeightAt(Vec3(126.0f, 126.0f, 0)), 4.0f);
}

TEST_F(LandGridTest, SelectingTheSameCellTwiceDoesNotRebuild) {
    Select(TERRAIN_DESERT, 40);
    grid->Cell(3, 3).cornerHeight = 99.0f;
    EXPECT_FALSE(grid->SelectCell(TERRAIN_DESERT, 40));
    EXPECT_EQ(grid->Cell(3, 3).cornerHeight, 99.0f);
    // Even and odd desert cells use different chains; neighbours of one chain differ too.
    EXPECT_NE(GetTerrainSynth(TERRAIN_DESERT, 40), GetTerrainSynth(TERRAIN_DESERT, 41));
    EXPECT_EQ(GetTerrainSynth(TERRAIN_DESERT, 40), GetTerrainSynth(TERRAIN_DESERT, 42));
    Select(TERRAIN_DESERT, 42);
    const float a = grid->HeightAt(Vec3(30.0f, 30.0f, 0));
    Select(TERRAIN_DESERT, 40);
    EXPECT_NE(grid->HeightAt(Vec3(30.0f, 30.0f, 0)), a);
}

// The layer records reproduce the vertex weights when composited in layer order, each layer
// blended over the ones before by its alpha.
TEST_F(LandGridTest, TriangleAlphasCompositeToTheVertexWeights) {
    for (int type : {TERRAIN_DESERT, TERRAIN_OASIS, TERRAIN_RIVER, TERRAIN_MOUNTAIN}) {
        Select(type, 77);
        for (int r = 0; r < N - 1; ++r)
            for (int c = 0; c < N - 1; ++c) {
                const LandCell& cell = grid->Cell(c, r);
                const float* corners[4][2] = {
                    {grid->Cell(c, r).cornerLayers, grid->Cell(c, r + 1).cornerLayers},
                    {grid->Cell(c, r + 1).cornerLayers, grid->Cell(c + 1, r + 1).cornerLayers},
                    {grid->Cell(c + 1, r + 1).cornerLayers, grid->Cell(c + 1, r).cornerLayers},
                    {grid->Cell(c + 1, r).cornerLayers, grid->Cell(c, r).cornerLayers}};
                for (int t = 0; t < 4; ++t) {
                    const LandTriangle& tri = cell.triangles[t];
                    const float* w[3] = {cell.centreLayers, corners[t][0], corners[t][1]};
                    for (int v = 0; v < 3; ++v) {
                        float sum = 0, mix[kLandLayers] = {};
                        int nonZero = 0;
                        for (int i = 0; i < kLandLayers; ++i) {
                            sum += w[v][i];
                            nonZero += w[v][i] > 0.0f;
                            if (!(tri.mask & (1u << i))) continue;
                            const float a = tri.alpha[i][v];
                            for (float& m : mix) m *= 1.0f - a;
                            mix[i] += a;
                        }
                        ASSERT_NEAR(sum, 1.0f, 1e-5f);
                        ASSERT_LE(nonZero, 2);
                        // Weights below 0.001 are left out of the records.
                        for (int i = 0; i < kLandLayers; ++i)
                            ASSERT_NEAR(mix[i], w[v][i], 1.5e-3f)
                                << "type " << type << " cell " << c << "," << r << " layer " << i;
                    }
                }
            }
    }
}

TEST_F(LandGridTest, RaysFindTheGroundOrNothing) {
    Select(TERRAIN_MOUNTAIN, 300);
    Vec3 hit(-7, -7, -7);
    float distance = -1.0f;
    // Straight down onto the middle, and slanting in from above the rim.
    struct Case {
        Vec3 from, to;
    } downs[] = {{{130.0f, 120.0f, 90.0f}, {130.0f, 120.0f, -10.0f}},
                 {{90.0f, 60.0f, 60.0f}, {170.0f, 200.0f, -20.0f}},
                 {{-30.0f, 126.0f, 70.0f}, {200.0f, 126.0f, -5.0f}}};
    for (const Case& c : downs) {
        ASSERT_TRUE(grid->RayHit(c.from, c.to, hit, &distance));
        EXPECT_NEAR(hit.z, grid->HeightAt(hit), 0.05f);
        EXPECT_NEAR(distance, Vec3Length(hit - c.from), 1e-3f);
        // Nothing above the ground before the hit: the first crossing was found.
        const Vec3 dir = Vec3Normalize(c.to - c.from);
        for (float t = 0; t < distance - 0.5f; t += 0.5f) {
            const Vec3 p = c.from + dir * t;
            if (p.x >= 0 && p.y >= 0 && p.x < 252 && p.y < 252) {
                ASSERT_GT(p.z, grid->HeightAt(p) - 0.05f) << t;
            }
        }
    }
    // Upward, level above the land, and too short: no hit, outputs untouched.
    const Case misses[] = {{{126.0f, 126.0f, 90.0f}, {180.0f, 150.0f, 200.0f}},
                           {{-50.0f, 100.0f, 95.0f}, {400.0f, 100.0f, 95.0f}},
                           {{126.0f, 126.0f, 90.0f}, {126.0f, 126.0f, 80.0f}},
                           {{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}}};
    for (const Case& c : misses) {
        hit = Vec3(-7, -7, -7);
        distance = -1.0f;
        EXPECT_FALSE(grid->RayHit(c.from, c.to, hit, &distance));
        EXPECT_EQ(hit, Vec3(-7, -7, -7));
        EXPECT_EQ(distance, -1.0f);
    }
    // A ray that comes down outside the grid meets the plane z = 0 there.
    ASSERT_TRUE(
        grid->RayHit(Vec3(-40.0f, -40.0f, 30.0f), Vec3(-40.0f, -90.0f, -30.0f), hit, nullptr));
    EXPECT_NEAR(hit.z, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.y, -65.0f, 1e-3f);
}

TEST_F(LandGridTest, BuiltLandIsTheGroundTownsBuildOn) {
    Select(TERRAIN_OASIS, 42);
    EXPECT_EQ(&DefaultSiteGround(), static_cast<const ISiteGround*>(grid.get()));
    const ISiteGround& ground = DefaultSiteGround();
    EXPECT_FLOAT_EQ(ground.Centre(), 126.0f);
    EXPECT_LT(ground.HeightAt(192.0f, 192.0f), WaterLevel); // the oasis pond
    EXPECT_FLOAT_EQ(ground.HeightAt(100.0f, 110.0f), grid->HeightAt(Vec3(100.0f, 110.0f, 0)));
    grid.reset(); // a grid that goes away hands the flat ground back
    EXPECT_FLOAT_EQ(DefaultSiteGround().HeightAt(192.0f, 192.0f), 5.0f);
}

} // namespace
