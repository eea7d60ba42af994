// Colours, the value-noise field, rays, the vector helpers and the game's random generators.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/colour.h"
#include "core/noise.h"
#include "core/random.h"
#include "core/ray.h"
#include "core/vector_util.h"

namespace {

// Channels are packed as alpha, red, green, blue from the top byte down. Scaling by 255 drops the
// fraction: 0.5 gives 127.5 and so 0x7F, and 0.999 gives 254.7 and so 0xFE. Values outside 0 to 1
// are clamped, and NaN becomes 0.
TEST(Colour, PacksTruncatesAndClamps) {
    struct Case {
        float r, g, b, a;
        uint32_t packed;
    } cases[] = {
        {1, 0.5f, 0, 1, 0xFFFF7F00u},
        {1.2f, -0.1f, 0, 0, 0x00FF0000u},
        {0.999f, 0.004f, 1, 0.5f, 0x7FFE01FFu},
        {std::nanf(""), 0, 0, 1, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packed);
        EXPECT_EQ(PackColour(c.r, c.g, c.b, c.a), c.packed);
    }
    EXPECT_EQ(PackColourRGB(0, 0, 1), 0xFF0000FFu);
}

TEST(Colour, Unpacks) {
    ColourF c = UnpackColourRGBA(0x80FF3300u);
    EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    // The RGB variant ignores the top byte and reports full alpha, even when that byte is 0.
    EXPECT_FLOAT_EQ(UnpackColourRGB(0x00000000u).a, 1.0f);
}

TEST(Random, GameGeneratorGivesTheKnownSequence) {
    GameSrand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected) EXPECT_EQ(GameRand(), e);
    // The noise table test below expects these same two draws in its first entries, so a change to
    // the generator changes the noise field too.
    GameSrand(7654567);
    EXPECT_EQ(GameRand(), 27417);
    EXPECT_EQ(GameRand(), 18634);
}

TEST(Random, CosmeticDrawsLeaveTheGameSequenceAlone) {
    GameSrand(99);
    const int first = GameRand();
    GameSrand(99);
    // Seeding and drawing both happen between GameSrand and GameRand; if the two generators shared
    // state, the last draw would differ from first.
    CosmeticSrand(5);
    for (int i = 0; i < 10; ++i) CosmeticRand();
    CosmeticRandFloat(3.0f);
    EXPECT_EQ(GameRand(), first);
}

TEST(Random, RandFloatScalesTheDraw) {
    GameSrand(1);
    EXPECT_FLOAT_EQ(RandFloat(32767.0f), 41.0f);
    // Uses the second draw after the seed, so the order of these calls matters: 18467 * 2 / 32767
    // is about 1.127.
    EXPECT_FLOAT_EQ(RandFloat(2.0f), 18467.0f * 2.0f / 32767.0f);
    SetGameRandState(0);
    // Largest draw gives exactly a: the range is 0 .. a inclusive.
    for (int i = 0; i < 100000; ++i) {
        float f = RandFloat(5.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 5.0f);
    }
}

class Noise : public ::testing::Test {
protected:
    // InitNoise runs before each test, so none depends on a table left by another.
    void SetUp() override { InitNoise(); }
};

TEST_F(Noise, TableComesFromTheSeededGeneratorAndTiles) {
    // Each entry is a draw times 32769, divided by 2^30: 27417 gives about 0.837. The second draw
    // lands in column 1, so the table fills along the row.
    EXPECT_FLOAT_EQ(NoiseTableAt(0, 0), float(27417 * 32769) / 1073741824.0f);
    EXPECT_FLOAT_EQ(NoiseTableAt(0, 1), float(18634 * 32769) / 1073741824.0f);
    for (int i = 0; i < kNoiseSize; ++i) {
        // Index 63 repeats index 0 in both directions, which lets the field tile without a seam.
        EXPECT_EQ(NoiseTableAt(i, 63), NoiseTableAt(i, 0));
        EXPECT_EQ(NoiseTableAt(63, i), NoiseTableAt(0, i));
    }
    for (int r = 0; r < kNoiseSize; ++r)
        for (int c = 0; c < kNoiseSize; ++c) ASSERT_LT(NoiseTableAt(r, c), 1.0f);
    // Filling again gives the same table.
    const float before = NoiseTableAt(10, 20);
    // Moves the generator on first, so an identical table shows that InitNoise seeds it again
    // itself.
    GameRand();
    InitNoise();
    EXPECT_EQ(NoiseTableAt(10, 20), before);
}

TEST_F(Noise, LookupsWrapAtThePeriod) {
    EXPECT_FLOAT_EQ(ValueNoise(0, 0, false), NoiseTableAt(0, 0));
    const float points[][2] = {{0, 0}, {10.3f, 5.7f}, {33.3f, 60.1f}};
    for (const auto& p : points) {
        const float v = ValueNoise(p[0], p[1], true);
        // The period is 64 units although the table has 63 distinct cells. Negative coordinates
        // must wrap the same way, as the -64 and -128 shifts check.
        EXPECT_NEAR(ValueNoise(p[0] + 64, p[1], true), v, 1e-4f);
        EXPECT_NEAR(ValueNoise(p[0], p[1] + 64, true), v, 1e-4f);
        EXPECT_NEAR(ValueNoise(p[0] - 64, p[1] - 128, true), v, 1e-4f);
        EXPECT_NEAR(SmoothNoise(p[0], p[1]), v, 1e-6f);
    }
    // One table cell is 64 / 63 units: halfway between two entries with linear weights.
    const float half = 32.0f / 63.0f;
    // The first coordinate moves along the columns: half a cell in x averages entries (0, 0) and
    // (0, 1).
    EXPECT_NEAR(ValueNoise(half, 0, false), (NoiseTableAt(0, 0) + NoiseTableAt(0, 1)) / 2, 1e-5f);
}

TEST_F(Noise, OctaveSumsAreCappedAndSurviveBadCoordinates) {
    for (int y = -300; y < 300; y += 7) {
        for (int x = -300; x < 300; x += 11) {
            ASSERT_LE(FractalNoise(float(x), float(y)), 1.0f);
            ASSERT_LE(FractalNoiseSmooth(float(x), float(y)), 1.0f);
            ASSERT_LE(DetailNoise(float(x), float(y)), 1.0f);
            ASSERT_GE(DetailNoise(float(x), float(y)), 0.0f);
        }
    }
    // Converting NaN or infinity to an integer is undefined in C++, so the lookup has to handle
    // them before it forms a table index.
    EXPECT_TRUE(std::isfinite(ValueNoise(std::nanf(""), INFINITY, true)));
}

TEST(Ray, GroundHits) {
    Vec3 p;
    // Falling 10 at 0.8 per unit takes 12.5 units, and 12.5 * 0.6 puts the hit at y = 7.5.
    EXPECT_TRUE(CRay(Vec3(0, 0, 10), Vec3(0, 0.6f, -0.8f)).HitGround(p));
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 7.5f, 1e-5f);
    EXPECT_EQ(p.z, 0.0f);
    // Parallel to the ground: no hit (not the world origin).
    p = Vec3(5, 5, 5);
    EXPECT_FALSE(CRay(Vec3(3, 4, 10), Vec3(1, 0, 0)).HitGround(p));
    // A miss still overwrites the point with zeros, so only the return value tells it from a hit
    // at the origin.
    EXPECT_EQ(p, Vec3(0, 0, 0));
}

TEST(Ray, ClosestToOriginAndSphere) {
    CRay r(Vec3(-5, 2, 0), Vec3(1, 0, 0));
    Vec3 c = r.ClosestToOrigin();
    EXPECT_NEAR(c.x, 0, 1e-6f);
    EXPECT_NEAR(c.y, 2, 1e-6f);

    float d = -1;
    EXPECT_TRUE(r.HitSphere(Vec3(0, 2, 0), 1.0f, &d));
    // The distance is to the near surface: the centre is 5 away and the radius is 1.
    EXPECT_NEAR(d, 4.0f, 1e-5f);
    EXPECT_FALSE(r.HitSphere(Vec3(-10, 2, 0), 1.0f)); // behind the origin
    EXPECT_FALSE(r.HitSphere(Vec3(0, 5, 0), 1.0f));   // missed
    // The line passes exactly one radius from the centre, and touching counts as a hit.
    EXPECT_TRUE(r.HitSphere(Vec3(0, 3, 0), 1.0f));    // grazing
}

TEST(Ray, TriangleTests) {
    const Vec3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    struct Case {
        const char* what;
        CRay ray;
        bool hit;
        bool hitPoint;
    } cases[] = {
        {"front face", CRay(Vec3(0.25f, 0.25f, 1), Vec3(0, 0, -1)), true, true},
        {"back face", CRay(Vec3(0.25f, 0.25f, -1), Vec3(0, 0, 1)), true, true},
        {"behind the origin", CRay(Vec3(0.25f, 0.25f, 1), Vec3(0, 0, 1)), true, false},
        {"outside the edge", CRay(Vec3(0.75f, 0.75f, 1), Vec3(0, 0, -1)), false, false},
        {"parallel", CRay(Vec3(0.25f, 0.25f, 0), Vec3(1, 0, 0)), false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        float u = 0, v = 0, t = 0;
        // HitTriangle accepts a triangle behind the ray's origin, while HitTrianglePoint rejects
        // it; the third row separates the two. Both accept either face.
        EXPECT_EQ(k.ray.HitTriangle(a, b, c, u, v, t, 0.0f), k.hit);
        Vec3 p;
        EXPECT_EQ(k.ray.HitTrianglePoint(a, b, c, p, 0.0f), k.hitPoint);
        if (k.hitPoint) {
            EXPECT_NEAR(p.x, 0.25f, 1e-6f);
            EXPECT_NEAR(p.y, 0.25f, 1e-6f);
            EXPECT_NEAR(p.z, 0.0f, 1e-6f);
        }
    }
    // Tolerance widens the edges.
    float u, v, t;
    // 0.52 + 0.52 = 1.04 lies past the slanted edge, where the sum is 1, but within the 0.05
    // tolerance.
    CRay edge(Vec3(0.52f, 0.52f, 1), Vec3(0, 0, -1));
    EXPECT_FALSE(edge.HitTriangle(a, b, c, u, v, t, 0.0f));
    EXPECT_TRUE(edge.HitTriangle(a, b, c, u, v, t, 0.05f));
}

TEST(VectorHelpers, LengthsCrossAndPerpendicular) {
    EXPECT_FLOAT_EQ(Vec2Length(Vec2{3, 4}), 5.0f);
    Vec3 x(1, 0, 0), y(0, 1, 0);
    // The result must not be stored piecemeal: writing x.x = 0 first would make the last component
    // 0 * 1 - 0 * 0 = 0 instead of 1.
    Vec3CrossInto(x, x, y); // out aliases an input
    EXPECT_EQ(x, Vec3(0, 0, 1));
    // (x, y) becomes (y, -x), a clockwise quarter turn, and 2 * 3 + 3 * -2 = 0 confirms the right
    // angle.
    Vec2 p = Perpendicular2D(2, 3);
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.y, -2.0f);
}

} // namespace
