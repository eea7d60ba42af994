#include <gtest/gtest.h>

#include <cmath>
#include <queue>
#include <vector>

#include "world_fixture.h"

namespace {

double StepCost(const CWorldMap& map, int cell, bool fog) {
    const MapCell& c = map.Cell(cell);
    const int moveClass =
        (fog && !(c.flags & CELL_EXPLORED)) ? 2 : TerrainInfo[c.terrain].moveClass;
    return moveClass * ROUTE_STEP;
}

// Cost of the cheapest route by plain Dijkstra, -1 when unreachable.
double CheapestCost(const CWorldMap& map, int start, int goal, bool fog) {
    std::vector<double> dist(size_t(map.CellCount()), 1e30);
    using Entry = std::pair<double, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    dist[size_t(start)] = 0.0;
    open.push({0.0, start});
    while (!open.empty()) {
        auto [d, cell] = open.top();
        open.pop();
        if (d > dist[size_t(cell)]) continue;
        const HexXY c = map.IndexToXY(cell);
        for (int k = 0; k < 6; ++k) {
            const int n = map.Neighbour(c.x, c.y, k);
            if (n < 0 || map.Cell(n).terrain <= 1) continue;
            const double nd = d + StepCost(map, n, fog);
            if (nd < dist[size_t(n)]) {
                dist[size_t(n)] = nd;
                open.push({nd, n});
            }
        }
    }
    return dist[size_t(goal)] >= 1e29 ? -1.0 : dist[size_t(goal)];
}

// The route found must be a chain of neighbouring land cells from start to goal with the cheapest
// cost; returns its cost.
double CheckRoute(CWorldMap& map, int start, int goal, bool fog) {
    EXPECT_TRUE(map.RouteSearch(start, goal, fog));
    const int n = map.RouteCount();
    if (n == 0) return -1.0;
    const int* cells = map.RouteCells();
    EXPECT_EQ(cells[0], start);
    EXPECT_EQ(cells[n - 1], goal);
    double cost = 0.0;
    for (int i = 1; i < n; ++i) {
        const HexXY a = map.IndexToXY(cells[i - 1]);
        bool adjacent = false;
        for (int k = 0; k < 6; ++k) adjacent |= map.Neighbour(a.x, a.y, k) == cells[i];
        EXPECT_TRUE(adjacent) << "step " << i;
        EXPECT_GT(map.Cell(cells[i]).terrain, 1) << "step " << i;
        cost += StepCost(map, cells[i], fog);
    }
    EXPECT_NEAR(cost, CheapestCost(map, start, goal, fog), 1e-3);
    return cost;
}

bool RouteUsesTerrain(const CWorldMap& map, int terrain) {
    for (int i = 0; i < map.RouteCount(); ++i)
        if (map.Cell(map.RouteCells()[i]).terrain == terrain) return true;
    return false;
}

TEST(RouteSearch, GoesAroundAMountainRidgeWhenThatIsCheaper) {
    // Foothills cost 1, mountains 3: the ridge's southern end is worth the detour.
    auto map = MakeMap({
        "fffffmfffff",
        "fffffmfffff",
        "fffffmfffff",
        "fffffffffff",
        "fffffffffff",
    });
    CheckRoute(*map, map->CellIndex(3, 1), map->CellIndex(8, 1), false);
    EXPECT_FALSE(RouteUsesTerrain(*map, TERRAIN_MOUNTAIN));

    // A ridge across the whole map must be crossed, once.
    auto wall = MakeMap({"fffmfff", "fffmfff", "fffmfff", "fffmfff"});
    CheckRoute(*wall, wall->CellIndex(0, 1), wall->CellIndex(6, 2), false);
    int crossings = 0;
    for (int i = 0; i < wall->RouteCount(); ++i)
        crossings += wall->Cell(wall->RouteCells()[i]).terrain == TERRAIN_MOUNTAIN;
    EXPECT_EQ(crossings, 1);
}

TEST(RouteSearch, FogMakesUnexploredLandCostAsDesert) {
    // Row 0 holds an unexplored mountain; row 1 explored-looking foothills, but all unexplored.
    auto map = MakeMap({"..M..", "fffff"}, /*explored=*/false);
    const int start = map->CellIndex(0, 0), goal = map->CellIndex(4, 0);
    // Fog on: every unknown cell costs 2, so the straight row through the mountain is best.
    EXPECT_NEAR(CheckRoute(*map, start, goal, true), 4 * 2 * ROUTE_STEP, 1e-3);
    EXPECT_TRUE(RouteUsesTerrain(*map, TERRAIN_MOUNTAIN));
    // Fog off: the mountain costs 3 and the foothills 1, so the route leaves row 0.
    CheckRoute(*map, start, goal, false);
    EXPECT_FALSE(RouteUsesTerrain(*map, TERRAIN_MOUNTAIN));
}

TEST(RouteSearch, UnreachableGoalGivesTheStraightPair) {
    auto map = MakeMap({"..x..", "..x..", "..x.."});
    const int start = map->CellIndex(0, 1), goal = map->CellIndex(4, 1);
    EXPECT_TRUE(map->RouteSearch(start, goal, false));
    EXPECT_EQ(map->RouteCount(), 0);
    std::vector<WorldPos> points;
    const WorldPos from{0.1f, 1.6f}, to = map->CellCentre(goal);
    map->RoutePoints(from, to, points, false);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], from);
    EXPECT_EQ(points[1], to);

    // An off-map goal is never reached either.
    EXPECT_TRUE(map->RouteSearch(start, map->CellIndex(2, 1), false));
    EXPECT_EQ(map->RouteCount(), 0);
}

TEST(RouteSearch, StartEqualToGoalAndBadIndices) {
    auto map = MakeMap({"....", "...."});
    EXPECT_TRUE(map->RouteSearch(5, 5, false));
    ASSERT_EQ(map->RouteCount(), 1);
    EXPECT_EQ(map->RouteCells()[0], 5);
    std::vector<WorldPos> points;
    const WorldPos from{1.9f, 1.4f}, to{2.5f, 1.7f};
    map->RoutePoints(from, to, points, false);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], from);
    EXPECT_EQ(points[1], to);

    EXPECT_FALSE(map->RouteSearch(-1, 3, false));
    EXPECT_EQ(map->RouteCount(), 0);
    EXPECT_FALSE(map->RouteSearch(3, -1, false));
    EXPECT_TRUE(map->RouteSearch(3, 99, false)); // past the map: no route, not a caller error
    EXPECT_EQ(map->RouteCount(), 0);
}

TEST(RouteSearch, OfEqualScoresTheNewestIsExpandedFirst) {
    // From (1, 1) to (1, 3) two routes cost the same, through (1, 2) or (2, 2); both middle cells
    // are reached in one step at the same distance from the goal. (2, 2) is opened after (1, 2),
    // so it is taken first and the goal keeps it as its parent.
    auto map = MakeMap({"...", "...", "...", "..."});
    const int start = map->CellIndex(1, 1), goal = map->CellIndex(1, 3);
    const int west = map->CellIndex(1, 2), east = map->CellIndex(2, 2);
    const auto distance = [&map](int a, int b) {
        const WorldPos p = map->CellCentre(a), q = map->CellCentre(b);
        return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
    };
    ASSERT_EQ(distance(west, goal), distance(east, goal)); // the tie this case is about
    ASSERT_TRUE(map->RouteSearch(start, goal, false));
    ASSERT_EQ(map->RouteCount(), 3);
    EXPECT_EQ(map->RouteCells()[1], east);
}

TEST(RouteSearch, RoutePointsStartAtTheStartCellCentreAndEndAtTheTarget) {
    auto map = MakeMap({"......"});
    std::vector<WorldPos> points;
    const WorldPos from{0.3f, 0.2f}, to{5 * 1.7320508f + 0.2f, -0.1f};
    map->RoutePoints(from, to, points, false);
    ASSERT_EQ(points.size(), 6u);
    EXPECT_EQ(points[0], map->CellCentre(0));
    for (int i = 1; i < 5; ++i) EXPECT_EQ(points[size_t(i)], map->CellCentre(i));
    EXPECT_EQ(points[5], to);
}

TEST(RouteSearch, RouteLengthLimitIs512Cells) {
    std::string row(513, '.');
    auto map = MakeMap({row.c_str()});
    EXPECT_TRUE(map->RouteSearch(0, 511, false));
    EXPECT_EQ(map->RouteCount(), 512);
    EXPECT_TRUE(map->RouteSearch(0, 512, false));
    EXPECT_EQ(map->RouteCount(), 0);
}

TEST(RouteSearch, GivesUpAfter12000Expansions) {
    // A goal walled off in the corner of a large open map: the search would flood the map.
    auto map = std::make_unique<CRenderMap>();
    map->SetSize(150, 150);
    for (int i = 0; i < map->CellCount(); ++i) map->Cell(i).terrain = TERRAIN_DESERT;
    const int goal = map->CellIndex(149, 149);
    for (int d = 0; d < 6; ++d) {
        const int n = map->Neighbour(149, 149, d);
        if (n >= 0) map->Cell(n).terrain = TERRAIN_OFF_MAP;
    }
    EXPECT_TRUE(map->RouteSearch(0, goal, false));
    EXPECT_EQ(map->RouteCount(), 0);

    // Far but reachable within the limit: found.
    map->Cell(map->CellIndex(148, 149)).terrain = TERRAIN_DESERT;
    EXPECT_TRUE(map->RouteSearch(map->CellIndex(140, 140), goal, false));
    EXPECT_GT(map->RouteCount(), 0);
}

} // namespace
