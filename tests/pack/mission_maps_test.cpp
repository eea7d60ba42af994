// Every mission's map generates from the shipped "MissionTech" table, the cells its lists name are
// land of the right kind, the counts and fixed cells the missions rely on hold, and the layout
// files found their settlements on the maps they belong to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/data_table.h"
#include "core/random.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/supply_point.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "pack_fixture.h"
#include "render/render_map.h"
#include "world/game.h"
#include "world/loc.h"
#include "world/map_gen.h"
#include "world/sector.h"
#include "world/world_map.h"

namespace {

std::vector<int> Cells(const std::string& list) {
    std::vector<int> cells;
    ParseCellList(list, [&](int cell, const std::string&) { cells.push_back(cell); });
    return cells;
}

class MissionMaps : public BuiltPackTables {
protected:
    void SetUp() override {
        BuiltPackTables::SetUp();
        game = std::make_unique<Game>();
        game->scenario = &pricing;
        map = GetWorldMap();
    }
    void TearDown() override { game.reset(); }
    // Generates the mission's map as starting it does, with the players in place.
    MissionParams Generate(int mission) {
        MissionParams p;
        Scenario::ReadMissionParams(mission, p);
        game->Reset();
        MapGenAuto generator;
        EXPECT_TRUE(generator.Generate(p)) << p.Name;
        game->CreatePlayers();
        return p;
    }
    bool IsLand(int cell) const {
        return cell >= 0 && cell < map->CellCount() && map->Cell(cell).terrain > TERRAIN_OFF_MAP_2;
    }
    // Cells with the good within steps cells of the cell.
    int GoodNear(int cell, int good, float reach) const {
        int n = 0;
        const WorldPos c = map->CellCentre(cell);
        for (int i = 0; i < map->CellCount(); ++i) {
            const WorldPos p = map->CellCentre(i);
            if (map->Cell(i).resource == good && std::hypot(p.x - c.x, p.y - c.y) <= reach) ++n;
        }
        return n;
    }

    std::unique_ptr<Game> game;
    Scenario pricing; // draws the supply prices as every mission does
    CWorldMap* map = nullptr;
};

TEST_F(MissionMaps, EveryMissionGeneratesWithItsListedCellsOnLand) {
    ASSERT_EQ(MissionTechRowCount() > 0, true);
    for (int m = 0; m < 21; ++m) {
        const MissionParams p = Generate(m);
        SCOPED_TRACE("mission " + std::to_string(m) + " " + p.Name);
        if (p.DimX != -1) {
            EXPECT_EQ(map->Width(), p.DimX);
            EXPECT_EQ(map->Height(), p.DimY);
        }
        // A resource list may follow the scattering: "!2,Food:434".
        const std::string resources = p.Resources.rfind("!2", 0) == 0
                                          ? (p.Resources.size() > 3 ? p.Resources.substr(3) : "-")
                                          : p.Resources;
        for (const std::string* list : {&p.Supply, &p.Markers, &resources, &p.Bandits})
            for (int cell : Cells(*list)) EXPECT_TRUE(IsLand(cell)) << *list << ": " << cell;
        ParseCellList(resources, [&](int cell, const std::string& tag) {
            EXPECT_TRUE(tag == "Oasis" || map->Cell(cell).resource < GoodCount)
                << "no good named \"" << tag << "\"";
        });
        // Markers are settling sites: free, with land all round.
        for (int cell : Cells(p.Markers)) {
            EXPECT_TRUE(IsSiteFree(cell) || m == 13) << cell;
            const HexXY xy = map->IndexToXY(cell);
            for (int d = 0; d < 6; ++d) EXPECT_TRUE(IsLand(map->Neighbour(xy.x, xy.y, d))) << cell;
        }
        // Every campaign mission trades: supply points, except the isolated valley.
        if (m == 15) {
            EXPECT_TRUE(map->supplyPoints.empty());
        } else {
            EXPECT_GE(map->supplyPoints.size(), 2u);
        }
    }
}

TEST_F(MissionMaps, CountsAndCellsTheMissionsRelyOn) {
    const std::map<int, size_t> markers = {{0, 1}, {1, 2}, {3, 2}, {9, 1}, {13, 1}};
    for (const auto& [m, count] : markers) {
        Generate(m);
        EXPECT_EQ(game->markers.size(), count) << "mission " << m;
    }

    // The tutorials: food by the first camp site, and for the second tutorial alcohol to farm
    // there too, ore by the second site and two supply points to tune.
    Generate(0);
    EXPECT_GE(GoodNear(game->markers[0].cell, 0, 4.0f), 2);
    Generate(1);
    EXPECT_GE(GoodNear(game->markers[0].cell, 0, 4.0f), 2);
    EXPECT_GE(GoodNear(game->markers[0].cell, 15, 4.0f), 2);
    EXPECT_GE(GoodNear(game->markers[1].cell, 1, 6.0f), 2);
    EXPECT_GE(map->supplyPoints.size(), 2u);

    // Mission 3: four bandit camps to find and destroy, on the land between its two sites, and a
    // supply point known from the start.
    Generate(3);
    EXPECT_EQ(game->camps.size(), 4u);
    ASSERT_EQ(game->markers.size(), 2u);
    const int westX = map->IndexToXY(game->markers[0].cell).x;
    const int eastX = map->IndexToXY(game->markers[1].cell).x;
    for (const CLoc* camp : game->camps) {
        const int x = map->IndexToXY(camp->cell).x;
        EXPECT_GT(x, std::min(westX, eastX)) << camp->cell;
        EXPECT_LT(x, std::max(westX, eastX)) << camp->cell;
    }
    bool known = false;
    for (const SupplyPoint* sp : map->supplyPoints)
        known = known || (map->Cell(sp->cell).flags & CELL_EXPLORED);
    EXPECT_TRUE(known);

    // Mission 2: more resource sites than its eight to scout, and no bandits yet.
    Generate(2);
    int resources = 0;
    for (int i = 0; i < map->CellCount(); ++i) resources += map->Cell(i).resource < GoodCount;
    EXPECT_GE(resources, 12);
    EXPECT_TRUE(game->camps.empty());
    // Mission 5: furs to find for the lodge lesson.
    Generate(5);
    EXPECT_GE(GoodNear(map->CellCount() / 2, 6, 1000.0f), 1);

    // Mission 9: two supply points, the first in the west; the sacred site on a mountain.
    Generate(9);
    ASSERT_EQ(map->supplyPoints.size(), 2u);
    EXPECT_LT(map->IndexToXY(map->supplyPoints[0]->cell).x,
              map->IndexToXY(map->supplyPoints[1]->cell).x);
    const int site = game->markers[0].cell;
    EXPECT_GE(TerrainInfo[map->Cell(site).terrain].moveClass, 3) << "the sacred mountain";

    // Mission 13: the marked site in the far north holds gemstones.
    Generate(13);
    const int gems = game->markers[0].cell;
    EXPECT_EQ(map->Cell(gems).resource, 8);
    EXPECT_GE(map->IndexToXY(gems).y, map->Height() * 2 / 3);

    // Fixed cells of the missions' own code: raider bases (12, 16) and revealed sites (15).
    const std::map<int, std::vector<int>> fixed = {
        {12, {443, 733, 1070, 1455, 1795, 1992, 2240, 2102, 1914, 1774}},
        {15, {244, 434, 782, 750}},
        {16, {1158, 1265, 1373, 1376, 1328, 1332, 1337, 1184, 1083, 1087, 933, 779}},
    };
    for (const auto& [m, cells] : fixed) {
        Generate(m);
        for (int cell : cells) EXPECT_TRUE(IsLand(cell)) << "mission " << m << " cell " << cell;
    }
    // Mission 15's revealed sites are resource sites themselves, and the land surveyed around
    // them holds what a city cut off from trade needs: food, ore for its workshops and a luxury.
    Generate(15);
    int food = 0, ore = 0, luxuries = 0;
    for (int site : fixed.at(15)) {
        EXPECT_LT(map->Cell(site).resource, GoodCount) << "site " << site;
        food += GoodNear(site, 0, 1.99f);
        ore += GoodNear(site, 1, 1.99f);
        for (int g : {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) luxuries += GoodNear(site, g, 1.99f);
    }
    EXPECT_GE(food, 4);
    EXPECT_GE(ore, 2);
    EXPECT_GE(luxuries, 3);
    // Mines dig in the mountains, farms and lodges work the lower land.
    for (int site : fixed.at(15)) {
        const WorldPos c = map->CellCentre(site);
        for (int i = 0; i < map->CellCount(); ++i) {
            const WorldPos q = map->CellCentre(i);
            const int g = map->Cell(i).resource;
            if (g >= GoodCount || std::hypot(q.x - c.x, q.y - c.y) > 1.99f) continue;
            const bool mountain = TerrainInfo[map->Cell(i).terrain].moveClass >= 3;
            EXPECT_EQ(mountain, ResourceBuildingForGood(g) == BT_Mine) << "cell " << i;
        }
    }
    // Mission 16 tunes its supply points by position: it needs three or more.
    Generate(16);
    EXPECT_GE(map->supplyPoints.size(), 3u);
    // Mission 18 asks for a great city on land settled from a known supply point: a free site
    // within settlers' reach of one has food land (two farm sites) around it.
    Generate(18);
    int fedSites = 0;
    for (const SupplyPoint* sp : map->supplyPoints) {
        if (!(map->Cell(sp->cell).flags & CELL_EXPLORED)) continue;
        const WorldPos s = map->CellCentre(sp->cell);
        for (int cell = 0; cell < map->CellCount(); ++cell) {
            const WorldPos c = map->CellCentre(cell);
            fedSites += map->CanFoundTown(cell, HUMAN_PLAYER) &&
                        std::hypot(c.x - s.x, c.y - s.y) <= 6.0f && GoodNear(cell, 0, 3.5f) >= 2;
        }
    }
    EXPECT_GE(fedSites, 1);
    // Mission 17's land is rich by its known supply points: farmland with several other goods
    // by one of them, and ore, gold and gemstones for mines within the same reach of one.
    Generate(17);
    bool farmland = false;
    std::set<int> mined;
    for (const SupplyPoint* sp : map->supplyPoints) {
        if (!(map->Cell(sp->cell).flags & CELL_EXPLORED)) continue;
        int others = 0;
        for (int g = 1; g < GoodCount; ++g) others += GoodNear(sp->cell, g, 8.0f) > 0;
        farmland = farmland || (GoodNear(sp->cell, 0, 8.0f) >= 2 && others >= 4);
        for (int g : {1, 7, 8})
            if (GoodNear(sp->cell, g, 8.0f) > 0) mined.insert(g);
    }
    EXPECT_TRUE(farmland);
    EXPECT_EQ(mined.size(), 3u) << "ore, gold and gemstones";
}

TEST_F(MissionMaps, LayoutFilesFoundTheirSettlements) {
    const struct {
        int mission;
        const char* file;
        size_t settlements;
    } cases[] = {
        {7, "Outlines/Mulberry.txt", 2}, {9, "Outlines/Enlightenment.txt", 2},
        {10, "Outlines/Thieves.txt", 3}, {14, "Outlines/Sinews.txt", 3},
        {16, "Outlines/Cold.txt", 2},    {2, "Outlines/Quick.txt", 2},
    };
    for (const auto& c : cases) {
        Generate(c.mission);
        testing::internal::CaptureStderr();
        const bool clean = game->LoadMapLayout(c.file);
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(clean) << c.file << "\n" << messages;
        EXPECT_EQ(game->towns.size(), c.settlements) << c.file;
        for (const Town* t : game->towns) {
            EXPECT_FALSE(t->Name.empty()) << c.file;
            EXPECT_GT(t->Buildings.size(), 0u) << c.file << ": " << t->Name;
        }
    }
    // The war mission's settlements are the rival's to take; the east-west route starts from the
    // player's own town in the east and camp in the west.
    Generate(14);
    ASSERT_TRUE(game->LoadMapLayout("Outlines/Sinews.txt"));
    for (const Town* t : game->towns) EXPECT_EQ(t->Owner, 2) << t->Name;
    Generate(16);
    ASSERT_TRUE(game->LoadMapLayout("Outlines/Cold.txt"));
    ASSERT_EQ(game->towns.size(), 2u);
    for (const Town* t : game->towns) EXPECT_EQ(t->Owner, 0) << t->Name;
    EXPECT_GT(map->IndexToXY(game->towns[0]->cell).x, map->Width() / 2);
    EXPECT_LT(map->IndexToXY(game->towns[1]->cell).x, map->Width() / 2);
    // The silk mission's rival works silk from the start: capturing its lodge is the goal.
    Generate(7);
    ASSERT_TRUE(game->LoadMapLayout("Outlines/Mulberry.txt"));
    bool silkLodge = false;
    for (const Town* t : game->towns)
        for (const Building* b : t->Buildings)
            silkLodge = silkLodge || (t->Owner == 2 && b->SiteGood == 5);
    EXPECT_TRUE(silkLodge);
}

} // namespace
