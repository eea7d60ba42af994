/*
 * Checks the conversions between hex cells and world positions, and the map queries that build on
 * them. The expected numbers describe a grid with centres 1.7320508 apart along a row and 1.5
 * between rows, odd rows being shifted half a cell towards larger x. HexCentre is first pinned to
 * fixed values, and later tests then use it to judge HexAt, the neighbour steps and the edge
 * corners, so a failure there should be looked at first. Positions and neighbours off the map are
 * expected to give index -1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/random.h"
#include "world_fixture.h"

namespace {

TEST(HexGeometry, CentresOfCells) {
    struct Case {
        int x, y;
        float cx, cy;
    };
    // Cell (2, 5) lies in an odd row: 2 * 1.7320508 + 0.8660254 = 4.3301270 and 5 * 1.5 = 7.5.
    // Cell (-1, 1) shows that the same rule holds for negative columns.
    const Case cases[] = {
        {0, 0, 0.0f, 0.0f},       {1, 0, 1.7320508f, 0.0f}, {0, 1, 0.8660254f, 1.5f},
        {3, 2, 5.1961524f, 3.0f}, {2, 5, 4.3301270f, 7.5f}, {-1, 1, -0.8660254f, 1.5f},
    };
    for (const Case& c : cases) {
        const WorldPos p = HexCentre(c.x, c.y);
        EXPECT_NEAR(p.x, c.cx, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(p.y, c.cy, 1e-5f) << c.x << "," << c.y;
    }
}

TEST(HexGeometry, HexAtReturnsEveryCentreOfA50By50Map) {
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            EXPECT_EQ(HexAt(HexCentre(x, y)), (HexXY{x, y})) << x << "," << y;
}

// Brute force: the centre nearest to p over a generous window of cells.
HexXY NearestCentre(WorldPos p, float* best, float* second) {
    // Both distances come back so the caller can see how clear the win was. An exact tie leaves
    // best and second equal, a gap of zero.
    HexXY nearest{};
    *best = std::numeric_limits<float>::max();
    *second = *best;
    // floor rounds down for negative coordinates too, where a plain cast would round towards zero.
    // For p = (-0.9, 0) this gives row 0 and column -1. The estimate ignores the odd-row shift,
    // and the two extra cells on each side make up for that.
    const int cy = int(std::floor(p.y / 1.5f));
    const int cx = int(std::floor(p.x / 1.7320508f));
    for (int y = cy - 2; y <= cy + 2; ++y)
        for (int x = cx - 2; x <= cx + 2; ++x) {
            const WorldPos c = HexCentre(x, y);
            const float d = std::hypot(c.x - p.x, c.y - p.y);
            if (d < *best) {
                *second = *best;
                *best = d;
                nearest = HexXY{x, y};
            } else if (d < *second) {
                *second = d;
            }
        }
    return nearest;
}

TEST(HexGeometry, HexAtIsTheNearestCentreOverRandomPoints) {
    // Includes points west and south of the map, where the cell index goes negative.
    GameSrand(12345);
    for (int i = 0; i < 20000; ++i) {
        // The offset of -5 is what produces negative coordinates: a RandFloat of 0 gives -5.
        const WorldPos p{RandFloat() * 60.0f - 5.0f, RandFloat() * 60.0f - 5.0f};
        float best = 0.0f, second = 0.0f;
        const HexXY expected = NearestCentre(p, &best, &second);
        if (second - best < 1e-4f) continue; // on an edge either answer is right
        EXPECT_EQ(HexAt(p), expected) << p.x << "," << p.y;
    }
}

TEST(HexGeometry, PointsJustWestOfTheMapAreNotInColumnZero) {
    // Truncating division folded these into column 0 (and so onto the map).
    struct Case {
        WorldPos p;
        HexXY cell;
    };
    // The point (-2.8, 3.0) is in even row 2, 0.66 from the centre of column -2 at -3.46 and 1.07
    // from that of column -1 at -1.73, so column -2 wins.
    const Case cases[] = {
        {{-0.5f, 0.0f}, {0, 0}},  // inside cell (0, 0): its half width is 0.866
        {{-0.9f, 0.0f}, {-1, 0}}, // past the west edge of (0, 0)
        {{-1.2f, 0.1f}, {-1, 0}}, {{0.2f, 1.5f}, {0, 1}}, // odd row: (0, 1) spans 0 .. 1.73
        {{-0.1f, 1.5f}, {-1, 1}}, {{-2.8f, 3.0f}, {-2, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(HexAt(c.p), c.cell) << c.p.x << "," << c.p.y;

    auto map = MakeMap({"....", "....", "...."});
    EXPECT_EQ(map->CellAtWorld(WorldPos{-0.9f, 0.0f}), -1);
    EXPECT_EQ(map->CellAtWorld(WorldPos{-0.1f, 1.5f}), -1);
    // A negative x alone does not mean off the map, because cell 0 reaches 0.866 to the west of
    // its centre.
    EXPECT_EQ(map->CellAtWorld(WorldPos{-0.5f, 0.0f}), 0);

    // Where a ray almost parallel to the ground lands: far away, never on the map.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Converting NaN, infinity or a float beyond the range of int to int is undefined in C++, so
    // these inputs must be answered with -1 without depending on such a cast.
    for (WorldPos far : {WorldPos{inf, 1.0f}, WorldPos{-inf, -inf}, WorldPos{1e30f, -1e30f},
                         WorldPos{nan, nan}, WorldPos{-1e9f, -1e9f}}) {
        EXPECT_EQ(map->CellAtWorld(far), -1) << far.x << "," << far.y;
    }
}

TEST(HexGeometry, NeighboursByRowParityAndAtCorners) {
    auto map = MakeMap({"....", "....", "....", "...."});
    struct Case {
        int x, y, dir;
        HexXY expected;
        int index;
    };
    // A direction number is not a fixed heading; its offset depends on row parity. Direction 1
    // steps from (1, 2) to (0, 2) in the same row, but from (1, 1) to (1, 0) in the row below. The
    // index is y * width + x, so (1, 3) on this map of width 4 is 3 * 4 + 1 = 13.
    const Case cases[] = {
        // Even row 2, cell (1, 2).
        {1, 2, 0, {0, 1}, 4},
        {1, 2, 1, {0, 2}, 8},
        {1, 2, 2, {0, 3}, 12},
        {1, 2, 3, {1, 1}, 5},
        {1, 2, 4, {1, 3}, 13},
        {1, 2, 5, {2, 2}, 10},
        // Odd row 1, cell (1, 1).
        {1, 1, 0, {0, 1}, 4},
        {1, 1, 1, {1, 0}, 1},
        {1, 1, 2, {1, 2}, 9},
        {1, 1, 3, {2, 0}, 2},
        {1, 1, 4, {2, 1}, 6},
        {1, 1, 5, {2, 2}, 10},
        // Corners: neighbours outside the map have index -1.
        {0, 0, 0, {-1, -1}, -1},
        {0, 0, 1, {-1, 0}, -1},
        {0, 0, 4, {0, 1}, 4},
        {0, 0, 5, {1, 0}, 1},
        {3, 3, 3, {4, 2}, -1},
        {3, 3, 5, {4, 4}, -1},
        {3, 3, 1, {3, 2}, 11},
        {3, 3, 0, {2, 3}, 14},
    };
    for (const Case& c : cases) {
        HexXY out;
        EXPECT_EQ(map->Neighbour(c.x, c.y, c.dir, &out), c.index)
            << c.x << "," << c.y << " dir " << c.dir;
        // The coordinates are written even when the returned index is -1, as for (3, 3) in
        // direction 5, which yields (4, 4).
        EXPECT_EQ(out, c.expected) << c.x << "," << c.y << " dir " << c.dir;
    }
    // Directions run from 0 to 5, so 6 is the first invalid one. The output pointer may be left
    // out.
    EXPECT_EQ(map->Neighbour(1, 1, 6), -1);
    // Every neighbour centre is one column step away.
    for (int d = 0; d < 6; ++d) {
        HexXY n;
        map->Neighbour(1, 2, d, &n);
        const WorldPos a = HexCentre(1, 2), b = HexCentre(n.x, n.y);
        // The diagonal steps have this length as well: half a column and one row give sqrt(0.75 +
        // 2.25) = 1.7320508.
        EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y), 1.7320508f, 1e-5f);
    }
}

TEST(HexGeometry, CellMinusOneAndOutOfRangeIndices) {
    auto map = MakeMap({"...", "..."});
    const MapCell& empty = map->Cell(-1);
    EXPECT_EQ(empty.terrain, 0);
    EXPECT_EQ(empty.sector, 255);
    EXPECT_EQ(empty.location, nullptr);
    // A caller that writes into the empty cell does not spoil it for the next one.
    map->Cell(-1).terrain = 5;
    EXPECT_EQ(map->Cell(-1).terrain, 0);
    // Column 3 is one past the end of a row. Unchecked, y * width + x would give 3, which is the
    // valid cell (0, 1).
    EXPECT_EQ(map->CellIndex(3, 0), -1);
    EXPECT_EQ(map->CellIndex(0, -1), -1);
    EXPECT_EQ(map->CellCentre(-1), (WorldPos{0, 0}));
    // The map has cells 0 to 5, so 6 is the first index past the end. The result (0, 0) is also
    // the centre of cell 0, so a caller cannot tell a bad index from the position alone.
    EXPECT_EQ(map->CellCentre(6), (WorldPos{0, 0}));
    EXPECT_EQ(map->IndexToXY(4), (HexXY{1, 1}));
}

TEST(HexGeometry, EdgesOfACellJoinIntoOneLoopOfItsCorners) {
    auto map = MakeMap({"....", "....", "....", "...."});
    map->RebuildVertexGrid();
    ASSERT_EQ(map->vertexGrid.size(), size_t(5 * 10));
    // These are the four inner cells of the 4 by 4 map, two in an odd row and two in an even one.
    // Only they have all six neighbours on the map, which the assertion on n relies on.
    for (int cell : {5, 9, 10, 6}) {
        const HexXY c = map->IndexToXY(cell);
        const WorldPos centre = HexCentre(c.x, c.y);
        for (int d = 0; d < 6; ++d) {
            const int n = map->Neighbour(c.x, c.y, d);
            ASSERT_GE(n, 0);
            int a = -1, b = -1;
            // This must stop the test on failure: a and b start at -1, which as a size_t would
            // index far outside vertexGrid.
            ASSERT_TRUE(map->EdgeVertices(cell, n, a, b));
            // Both corners of a shared edge are one corner radius from each centre.
            const WorldPos nc = HexCentre(map->IndexToXY(n).x, map->IndexToXY(n).y);
            for (int v : {a, b}) {
                const MapVertex& p = map->vertexGrid[size_t(v)];
                EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), 1.0f, 1e-4f)
                    << cell << " dir " << d;
                EXPECT_NEAR(std::hypot(p.x - nc.x, p.y - nc.y), 1.0f, 1e-4f)
                    << cell << " dir " << d;
            }
        }
    }
    int a = 0, b = 0;
    // Index 5 is (1, 1) and 15 is (3, 3), two rows apart, so they share no edge.
    EXPECT_FALSE(map->EdgeVertices(5, 15, a, b)); // not neighbours
}

TEST(HexGeometry, CompassWordsFromTheCentre) {
    auto map = MakeMap({".........", ".........", ".........", ".........", ".........",
                        ".........", ".........", ".........", "........."});
    // The middle cell of this 9 by 9 map is (4, 4), and larger y is further north. The last
    // argument picks the short form, "SW" in place of a full word such as "North-East".
    EXPECT_EQ(CompassText(4, 8, false), "North");
    EXPECT_EQ(CompassText(4, 0, false), "South");
    EXPECT_EQ(CompassText(8, 4, true), "E");
    EXPECT_EQ(CompassText(0, 4, true), "W");
    EXPECT_EQ(CompassText(8, 8, false), "North-East");
    EXPECT_EQ(CompassText(0, 0, true), "SW");
}

} // namespace
