#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "economy/goods.h"
#include "economy/supply_point.h"
#include "missions/scenario.h"
#include "render/render_map.h"
#include "world/camp.h"
#include "world/game.h"
#include "world/map_gen.h"
#include "world/unit.h"
#include "world_fixture.h"

namespace {

using Entries = std::vector<std::pair<int, std::string>>;

Entries Parse(const std::string& text) {
    Entries out;
    ParseCellList(text, [&](int cell, const std::string& tag) { out.emplace_back(cell, tag); });
    return out;
}

TEST(CellList, EntriesAndTags) {
    const struct {
        const char* text;
        Entries expected;
    } cases[] = {
        {"-", {}},
        {"", {}},
        {"5", {{5, ""}}},
        {"12,340", {{12, ""}, {340, ""}}},
        {"Known:1,2", {{1, "Known"}, {2, "Known"}}},
        {"1,Known:2", {{1, ""}, {2, "Known"}}},
        {"Oasis:3,Silk:4,5", {{3, "Oasis"}, {4, "Silk"}, {5, "Silk"}}},
        // A trailing comma leaves an empty entry, which reads as cell 0.
        {"7,", {{7, ""}, {0, ""}}},
        // Decimal always: a leading zero is not octal.
        {"010", {{10, ""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Parse(c.text), c.expected) << c.text;
}

// The generator on the game's own map, with no mission hooks (their price draws are theirs).
class MapGenTest : public ::testing::Test {
protected:
    void SetUp() override { map = GetRenderMap(); }
    void TearDown() override { GoodTypes().clear(); }

    static MissionParams Params(int w, int h, int seed) {
        MissionParams p;
        p.Name = "Test Map";
        p.DimX = w;
        p.DimY = h;
        p.Seed = seed;
        p.Supply = p.Markers = p.Resources = p.Bandits = "-";
        p.BanditCount = 0;
        return p;
    }
    bool Generate(const MissionParams& p) {
        game.Reset();
        GetWorldMap()->Clear();
        MapGenAuto generator;
        return generator.Generate(p);
    }
    int CountTerrain(int terrain) const {
        int n = 0;
        for (int i = 0; i < map->CellCount(); ++i) n += map->Cell(i).terrain == terrain;
        return n;
    }
    bool IsLand(int cell) const { return map->Cell(cell).terrain > TERRAIN_OFF_MAP_2; }

    Game game;
    CRenderMap* map = nullptr;
};

TEST_F(MapGenTest, FirstDrawsSizeTheMapHeightFirst) {
    // Seed 4201: the third and fourth draws (29902, 3138) give height 16 + 29902 % 32 = 30 and
    // width 16 + 3138 % 32 = 18; the first two went to the noise offsets.
    MissionParams p = Params(-1, 77, 4201);
    ASSERT_TRUE(Generate(p));
    EXPECT_EQ(map->Width(), 18);
    EXPECT_EQ(map->Height(), 30);
    EXPECT_EQ(game.selectedCell, 16);

    // DimX -1 ignores DimY: every random size lies in 16..47.
    for (int seed = 1; seed <= 40; ++seed) {
        p.Seed = seed;
        ASSERT_TRUE(Generate(p));
        EXPECT_GE(map->Width(), 16);
        EXPECT_LE(map->Width(), 47);
        EXPECT_GE(map->Height(), 16);
        EXPECT_LE(map->Height(), 47);
    }
}

TEST_F(MapGenTest, SameParametersGiveTheSameMapEveryTime) {
    // Golden digests of whole maps: a change in any draw, its order or the noise shows here.
    struct Case {
        MissionParams params;
        uint64_t digest;
    };
    MissionParams defaults = Params(32, 32, 4201);
    defaults.Supply = defaults.Resources = defaults.Bandits = "";
    defaults.BanditCount = -1;
    MissionParams twice = Params(90, 90, 77);
    twice.Supply = "";
    twice.Resources = "!2";
    twice.Bandits = "";
    twice.BanditCount = 5;
    MissionParams listed = Params(20, 24, 99);
    listed.Supply = "Known:250";
    listed.Bandits = "";
    listed.BanditCount = 2;
    listed.Markers = "230,231";
    const Case cases[] = {
        {defaults, 0xc7971307bbfda59cull},
        {twice, 0xcd5487ef6c1484e1ull},
        {listed, 0xa654df104353465bull},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Generate(c.params));
        const uint64_t first = MapDigest(*map, &game);
        ASSERT_TRUE(Generate(c.params));
        EXPECT_EQ(MapDigest(*map, &game), first) << c.params.DimX;
        EXPECT_EQ(first, c.digest) << std::hex << "0x" << first;
    }
}

TEST_F(MapGenTest, SizesOutsideTheBoundsAreRefused) {
    for (const auto& [w, h] :
         std::vector<std::pair<int, int>>{{15, 30}, {30, 91}, {-2, 20}, {0, 0}}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Generate(Params(w, h, 1))) << w << "x" << h;
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("Test Map"), std::string::npos) << message;
        EXPECT_EQ(map->CellCount(), 0);
    }
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{16, 16}, {90, 90}, {16, 90}}) {
        EXPECT_TRUE(Generate(Params(w, h, 5))) << w << "x" << h;
        EXPECT_EQ(map->Width(), w);
        EXPECT_EQ(map->Height(), h);
    }
}

TEST_F(MapGenTest, OneIslandWithACoastAndNoLakes) {
    for (int seed : {3, 4201, 9000}) {
        ASSERT_TRUE(Generate(Params(40, 36, seed)));
        const int n = map->CellCount();
        // Flood from the first land cell reaches every land cell; flood of the sea from the map's
        // edge reaches every off-map cell.
        std::vector<int> seen(size_t(n), 0), stack;
        int land = 0, first = -1;
        for (int i = 0; i < n; ++i)
            if (IsLand(i)) {
                ++land;
                if (first < 0) first = i;
            }
        ASSERT_GT(land, 0) << seed;
        const auto flood = [&](int start, bool wantLand) {
            int count = 0;
            stack.assign(1, start);
            seen[size_t(start)] = 1;
            while (!stack.empty()) {
                const int c = stack.back();
                stack.pop_back();
                ++count;
                const HexXY p = map->IndexToXY(c);
                for (int d = 0; d < 6; ++d) {
                    const int k = map->Neighbour(p.x, p.y, d);
                    if (k >= 0 && !seen[size_t(k)] && IsLand(k) == wantLand) {
                        seen[size_t(k)] = 1;
                        stack.push_back(k);
                    }
                }
            }
            return count;
        };
        EXPECT_EQ(flood(first, true), land) << seed;
        int sea = 0;
        for (int i = 0; i < n; ++i) {
            const HexXY p = map->IndexToXY(i);
            const bool edge =
                p.x == 0 || p.y == 0 || p.x == map->Width() - 1 || p.y == map->Height() - 1;
            if (edge && !IsLand(i) && !seen[size_t(i)]) sea += flood(i, false);
        }
        EXPECT_EQ(sea, n - land) << seed;
        // Coast (terrain 1) is exactly the off-map cells next to land.
        for (int i = 0; i < n; ++i) {
            if (IsLand(i)) continue;
            const HexXY p = map->IndexToXY(i);
            bool nextToLand = false;
            for (int d = 0; d < 6; ++d) nextToLand |= IsLand(map->Neighbour(p.x, p.y, d));
            EXPECT_EQ(map->Cell(i).terrain, nextToLand ? TERRAIN_OFF_MAP_2 : TERRAIN_OFF_MAP) << i;
        }
        // The land bounds hold every land cell's centre.
        for (int i = 0; i < n; ++i) {
            if (!IsLand(i)) continue;
            const WorldPos c = map->CellCentre(i);
            EXPECT_TRUE(c.x > map->landMinX && c.x < map->landMaxX && c.y > map->landMinY &&
                        c.y < map->landMaxY)
                << i;
        }
    }
}

TEST_F(MapGenTest, TrimLandKeepsTheLargestMassAndFillsItsLakes) {
    // Left: a large mass with a one-cell lake; right: a smaller mass; a lone thin strip at the top.
    auto small = MakeMap({
        "xxxxxxxxxxxxx",
        "x......xxx..x",
        "x......xxx..x",
        "x...x..xxx..x",
        "x......xxxxxx",
        "x......xxxxxx",
        "xxxxxxxxxx.xx",
        "xxxxxxxxxxxxx",
    });
    TrimLand(*small);
    const auto at = [&](int x, int y) { return int(small->Cell(small->CellIndex(x, y)).terrain); };
    EXPECT_EQ(at(4, 3), TERRAIN_FOOTHILLS); // the lake
    EXPECT_EQ(at(1, 1), TERRAIN_DESERT);
    EXPECT_LE(at(10, 2), TERRAIN_OFF_MAP_2); // the smaller mass is gone
    EXPECT_LE(at(10, 6), TERRAIN_OFF_MAP_2); // a lone cell is thin land
    EXPECT_EQ(at(6, 1), TERRAIN_OFF_MAP_2);  // thin land at the mass's corner, now coast
    EXPECT_EQ(at(7, 2), TERRAIN_OFF_MAP_2);  // coast beside the mass
    EXPECT_EQ(at(8, 2), TERRAIN_OFF_MAP);    // open sea
}

TEST_F(MapGenTest, SupplyListsAndTheKnownTag) {
    // Land cells of the 32 x 32 map of seed 4201 (see the golden case).
    const int a = 17 * 32 + 10, b = 17 * 32 + 12;
    ASSERT_TRUE(Generate(Params(32, 32, 4201)));
    ASSERT_TRUE(IsLand(a) && IsLand(b));
    const struct {
        std::string list;
        bool aKnown, bKnown;
    } cases[] = {
        {"Known:" + std::to_string(a) + "," + std::to_string(b), true, true},
        {std::to_string(a) + ",Known:" + std::to_string(b), false, true},
        {std::to_string(a) + "," + std::to_string(b), false, false},
    };
    for (const auto& c : cases) {
        MissionParams p = Params(32, 32, 4201);
        p.Supply = c.list;
        ASSERT_TRUE(Generate(p));
        ASSERT_EQ(map->supplyPoints.size(), 2u) << c.list;
        EXPECT_EQ(map->supplyPoints[0]->cell, a);
        EXPECT_EQ(map->supplyPoints[1]->cell, b);
        EXPECT_EQ(bool(map->Cell(a).flags & CELL_EXPLORED), c.aKnown) << c.list;
        EXPECT_EQ(bool(map->Cell(b).flags & CELL_EXPLORED), c.bKnown) << c.list;
    }
    // Entries off the map or on a taken cell are reported and skipped.
    MissionParams p = Params(32, 32, 4201);
    p.Supply = std::to_string(a) + "," + std::to_string(a) + ",5000";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Generate(p));
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(map->supplyPoints.size(), 1u);
    EXPECT_NE(message.find("5000"), std::string::npos) << message;
}

TEST_F(MapGenTest, DefaultSupplyPointsSitOnTheCoastEveryOtherOneKnown) {
    for (int seed : {11, 4201, 70000}) {
        MissionParams p = Params(36, 36, seed);
        p.Supply = "";
        ASSERT_TRUE(Generate(p));
        ASSERT_FALSE(map->supplyPoints.empty()) << seed;
        EXPECT_LE(map->supplyPoints.size(), 6u);
        for (size_t i = 0; i < map->supplyPoints.size(); ++i) {
            const int cell = map->supplyPoints[i]->cell;
            ASSERT_TRUE(IsLand(cell));
            const HexXY q = map->IndexToXY(cell);
            bool coast = false;
            for (int d = 0; d < 6; ++d) coast |= !IsLand(map->Neighbour(q.x, q.y, d));
            EXPECT_TRUE(coast) << cell;
            EXPECT_EQ(bool(map->Cell(cell).flags & CELL_EXPLORED), i % 2 == 0) << i;
        }
    }
    // A map without land has no coast: nothing is placed and nothing drawn.
    auto sea = MakeMap({"xxxx", "xxxx", "xxxx"});
    GameSrand(5);
    PlaceDefaultSupplyPoints(*sea);
    EXPECT_TRUE(sea->supplyPoints.empty());
    EXPECT_EQ(GameRandState(), 5u);
}

TEST_F(MapGenTest, ResourceListsAndScattering) {
    GoodTypes().assign(GoodCount, GoodType{});
    GoodTypes()[5].Name = "Silk";
    const int a = 17 * 32 + 10, b = 17 * 32 + 12, c = 17 * 32 + 14;
    MissionParams p = Params(32, 32, 4201);
    p.Resources =
        "Oasis:" + std::to_string(a) + ",Silk:" + std::to_string(b) + ",Glass:" + std::to_string(c);
    ASSERT_TRUE(Generate(p));
    EXPECT_EQ(map->Cell(a).terrain, TERRAIN_OASIS);
    EXPECT_EQ(map->Cell(b).resource, 5);
    EXPECT_EQ(map->Cell(c).resource, 255); // no such good
    EXPECT_EQ(map->Cell(c).terrain, TERRAIN_DESERT);

    // "!2" scatters twice: more fertile land and mining sites than one scattering.
    const auto grown = [&](const char* resources) {
        MissionParams q = Params(60, 60, 31);
        q.Resources = resources;
        EXPECT_TRUE(Generate(q));
        return CountTerrain(TERRAIN_FERTILE_LAND) + CountTerrain(TERRAIN_RIVER) +
               CountTerrain(TERRAIN_MINING_SITE);
    };
    const int none = grown("-"), once = grown(""), twice = grown("!2");
    EXPECT_EQ(none, 0);
    EXPECT_GT(once, 0);
    EXPECT_GT(twice, once);

    // "!2," and a list: the same scattered map with the listed cells laid over it, and no draw
    // more or less (a desert cell listed as an oasis draws for no oasis of its own; the rivers,
    // oases and camps stay where they were).
    MissionParams q = Params(60, 60, 31);
    q.Resources = "!2";
    q.Bandits = "";
    q.BanditCount = -1;
    ASSERT_TRUE(Generate(q));
    std::vector<MapCell> scattered;
    int desert = -1, hills = -1;
    for (int i = 0; i < map->CellCount(); ++i) {
        scattered.push_back(map->Cell(i));
        if (desert < 0 && map->Cell(i).terrain == TERRAIN_DESERT) desert = i;
        if (hills < 0 && map->Cell(i).terrain == TERRAIN_FOOTHILLS) hills = i;
    }
    std::vector<int> camps;
    for (const CLoc* camp : game.camps) camps.push_back(camp->cell);
    ASSERT_GE(desert, 0);
    ASSERT_GE(hills, 0);
    q.Resources = "!2,Oasis:" + std::to_string(desert) + ",Silk:" + std::to_string(hills);
    ASSERT_TRUE(Generate(q));
    int changed = 0;
    for (int i = 0; i < map->CellCount(); ++i)
        changed += map->Cell(i).terrain != scattered[size_t(i)].terrain ||
                   map->Cell(i).resource != scattered[size_t(i)].resource;
    EXPECT_EQ(map->Cell(desert).terrain, TERRAIN_OASIS);
    EXPECT_EQ(map->Cell(hills).resource, 5);
    EXPECT_EQ(changed, 2);
    std::vector<int> after;
    for (const CLoc* camp : game.camps) after.push_back(camp->cell);
    EXPECT_EQ(after, camps);
}

TEST_F(MapGenTest, BanditCampsListedCountedOrNone) {
    MissionParams p = Params(40, 40, 4201);
    p.Bandits = "";
    p.BanditCount = 3;
    ASSERT_TRUE(Generate(p));
    EXPECT_LE(game.camps.size(), 3u);
    EXPECT_GT(game.camps.size(), 0u);
    std::set<int> cells;
    for (const CLoc* camp : game.camps) {
        EXPECT_TRUE(IsLand(camp->cell));
        EXPECT_EQ(map->CampAt(camp->cell), camp);
        cells.insert(camp->cell);
    }
    EXPECT_EQ(cells.size(), game.camps.size());
    ASSERT_EQ(game.units.size(), game.camps.size());
    for (const Unit* u : game.units) {
        EXPECT_EQ(u->owner, BANDIT_OWNER);
        EXPECT_EQ(u->kind, UNIT_BANDIT);
        EXPECT_GE(u->size, 1);
        EXPECT_LE(u->size, 7);
        EXPECT_EQ(u->strength, float(u->size));
    }

    p.Bandits = "-";
    ASSERT_TRUE(Generate(p));
    EXPECT_TRUE(game.camps.empty());

    const int a = 17 * 40 + 12;
    p.Bandits = std::to_string(a);
    ASSERT_TRUE(Generate(p));
    ASSERT_EQ(game.camps.size(), 1u);
    EXPECT_EQ(game.camps[0]->cell, a);

    p.Bandits = "-";
    p.Markers = std::to_string(a) + ",7";
    ASSERT_TRUE(Generate(p));
    ASSERT_EQ(game.markers.size(), 2u);
    EXPECT_EQ(game.markers[0].cell, a);
    EXPECT_EQ(game.markers[0].flag, 0);
    EXPECT_EQ(game.markers[1].cell, 7);
}

TEST_F(MapGenTest, AvailableGoodSwapsUnusableGoods) {
    GoodTypes().assign(GoodCount, GoodType{});
    GoodTypes()[3].Availability = 1;
    GameSrand(9);
    // Usable goods stay; 7 and 8 become 1; with no usable substitute the good stays, undrawn.
    EXPECT_EQ(AvailableGood(3), 3);
    EXPECT_EQ(AvailableGood(7), 1);
    EXPECT_EQ(AvailableGood(8), 1);
    EXPECT_EQ(AvailableGood(12), 12);
    EXPECT_EQ(GameRandState(), 9u);
    // With substitutes, one draw picks among them.
    GoodTypes()[10].Availability = 3;
    GoodTypes()[17].Availability = 1;
    for (int i = 0; i < 20; ++i) {
        const int g = AvailableGood(12);
        EXPECT_TRUE(g == 10 || g == 17) << g;
    }
    EXPECT_NE(GameRandState(), 9u);
}

} // namespace
