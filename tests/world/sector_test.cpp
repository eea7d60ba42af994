#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sarc.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "render/render_map.h"
#include "world/camp.h"
#include "world/game.h"
#include "world/sector.h"
#include "world/word_library.h"
#include "world_fixture.h"

namespace {

class RefusingScenario : public Scenario {
public:
    bool AllowCampAt(int cell) const override { return cell != refused; }
    std::string FactionName(int faction) const override { return faction == 0 ? "Home" : "Rival"; }
    int refused = -1;
};

// Territory on the game's own map, filled from rows.
class SectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.scenario = &scenario;
        game.CreatePlayers();
        map = GetRenderMap();
    }

    // A size x size map of one terrain letter.
    void Uniform(char terrain, int size = 15) {
        std::vector<std::string> rows(size_t(size), std::string(size_t(size), terrain));
        map->SetSize(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                MapCell& c = map->Cell(map->CellIndex(x, y));
                c.terrain = terrain == '.'   ? TERRAIN_DESERT
                            : terrain == 'f' ? TERRAIN_FOOTHILLS
                            : terrain == 'g' ? TERRAIN_FERTILE_LAND
                                             : TERRAIN_MOUNTAIN;
                c.flags = CELL_EXPLORED;
            }
        map->RebuildVertexGrid();
    }
    int Claimed(int sector) const {
        int n = 0;
        for (int i = 0; i < map->CellCount(); ++i) n += map->Cell(i).sector == sector;
        return n;
    }
    int At(int x, int y) const { return map->CellIndex(x, y); }

    RefusingScenario scenario; // outlives the game that points at it
    Game game;
    CRenderMap* map = nullptr;
};

TEST_F(SectorTest, GrowthDependsOnTerrainAndTownSize) {
    // Cells within r steps of a hexagon: 1 + 3r(r + 1): r = 1: 7, 2: 19, 3: 37, 4: 61, 6: 127.
    const struct {
        char terrain;
        int small; // a camp: two rounds
        int large; // raised to a town: six rounds
    } cases[] = {
        {'f', 19, 127}, // class 1 spreads every round
        {'g', 19, 127},
        {'.', 19, 61}, // class 2: rounds 0, 1, 3, 4
        {'m', 7, 19},  // class 3: rounds 0 and 3 only
    };
    for (const auto& c : cases) {
        game.Reset();
        map->Clear();
        Uniform(c.terrain);
        ASSERT_TRUE(map->FoundTown(At(7, 7), 1, true)) << c.terrain;
        Town* town = map->TownAt(At(7, 7));
        ASSERT_NE(town, nullptr);
        EXPECT_EQ(town->Level, TownLevelCamp);
        EXPECT_EQ(Claimed(0), c.small) << c.terrain;
        town->RaiseLevel(TownLevelTown); // regrows the sector as a large one
        EXPECT_EQ(Claimed(0), c.large) << c.terrain;
        map->RebuildSectors();
        EXPECT_EQ(Claimed(0), c.large) << c.terrain;
    }
}

TEST_F(SectorTest, FoundingNamesTheTownAndMarksTheHalo) {
    Uniform('f');
    WordLibrary::Get()->List("Rival") = {"Amberwell", "Dunmoor"};
    WordLibrary::Get()->counter = 3;
    ASSERT_TRUE(map->FoundTown(At(4, 4), 2, true));
    const Town* town = map->TownAt(At(4, 4));
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(town->Name, "Dunmoor");
    EXPECT_EQ(town->Owner, 2);
    EXPECT_EQ(game.towns.back(), town);
    EXPECT_EQ(SectorOwner(0), 2);
    EXPECT_EQ(SectorCentreCell(At(5, 4)), At(4, 4));
    EXPECT_EQ(SectorCentreCell(At(12, 12)), At(12, 12));
    EXPECT_EQ(SectorAt(At(12, 12)), nullptr);
    EXPECT_EQ(SectorOwner(-1), -1);
    // Claimed cells (two rings) and the ring around them are NearSettled; the ring beyond not.
    EXPECT_TRUE(map->Cell(At(6, 4)).flags & CELL_NEAR_SETTLED);
    EXPECT_TRUE(map->Cell(At(7, 4)).flags & CELL_NEAR_SETTLED);
    EXPECT_FALSE(map->Cell(At(8, 4)).flags & CELL_NEAR_SETTLED);

    // The human's town becomes the current town.
    ASSERT_TRUE(map->FoundTown(At(11, 11), 0, true));
    EXPECT_EQ(game.currentTown, 1);
    EXPECT_EQ(map->TownAt(At(11, 11))->Name.rfind("Home ", 0), 0u); // no names: key and number
}

TEST_F(SectorTest, FoundingRefusals) {
    Uniform('f');
    ASSERT_TRUE(map->FoundTown(At(3, 3), 1, true));
    map->Cell(At(10, 10)).terrain = TERRAIN_OFF_MAP_2;
    scenario.refused = At(12, 3);
    auto* camp = new Camp;
    map->AddLocation(camp, LOC_CAMP, At(12, 12));
    const struct {
        int cell, owner;
        bool ok;
        const char* why;
    } cases[] = {
        {-1, 1, false, "outside"},
        {At(10, 10), 1, false, "off the land"},
        {At(4, 3), 1, false, "claimed by the first town"},
        {At(12, 12), 1, false, "a camp stands there"},
        {At(12, 3), 0, false, "the mission refuses the human"},
        {At(12, 3), 1, true, "the mission asks nothing of rivals"},
        {At(11, 12), 1, true, "NearCamp cells may be founded on"},
    };
    for (const auto& c : cases) EXPECT_EQ(map->FoundTown(c.cell, c.owner, true), c.ok) << c.why;
    EXPECT_FALSE(IsSiteFree(At(11, 11))); // NearCamp is not a free site
    EXPECT_TRUE(IsSiteFree(At(7, 12)));
    EXPECT_FALSE(IsSiteFree(At(12, 3)));
}

TEST_F(SectorTest, EarlierTownsWinContestedCells) {
    Uniform('f', 12);
    ASSERT_TRUE(map->FoundTown(At(3, 5), 1, true));
    ASSERT_TRUE(map->FoundTown(At(8, 5), 2, true));
    // Two rounds each: the second town's claim stopped at the first town's cells.
    const int between = At(5, 5), nearSecond = At(6, 5);
    EXPECT_EQ(map->Cell(between).sector, 0);
    EXPECT_EQ(map->Cell(nearSecond).sector, 1);
    // Swapping the list order hands the contested cell to the other town.
    std::swap(game.towns.holders()[0], game.towns.holders()[1]);
    for (Town* t : game.towns) t->Level = TownLevelTown;
    map->RebuildSectors();
    EXPECT_EQ(map->Cell(At(3, 5)).sector, 0);
    EXPECT_EQ(map->Cell(At(8, 5)).sector, 1);
    EXPECT_EQ(map->Cell(between).sector, 1);
    EXPECT_EQ(map->Cell(At(2, 5)).sector, 1); // six rounds from the second town reach past it
}

TEST_F(SectorTest, RevealShadesByDistanceAndSkipsNearCamp) {
    Uniform('f');
    for (int i = 0; i < map->CellCount(); ++i) map->Cell(i).flags = 0;
    ASSERT_TRUE(map->FoundTown(At(7, 7), 1, true));
    map->TownAt(At(7, 7))->RaiseLevel(TownLevelTown);
    map->Cell(At(9, 7)).flags |= CELL_NEAR_CAMP;
    map->sectors[0]->RevealCells();
    // shade = trunc((1 - d / 7) * 255) within 25..255, d the distance between centres.
    const struct {
        int x, y, shade;
    } cases[] = {
        {7, 7, 255}, // the centre
        {8, 7, 191}, // d = 1.732
        {7, 9, 145}, // d = 3.0 (two rows north)
        {5, 7, 128}, // d = 3.464
        {7, 11, 36}, // d = 6.0
        {7, 1, 25},  // d = 9.0: the floor
    };
    for (const auto& c : cases) {
        const MapCell& cell = map->Cell(At(c.x, c.y));
        EXPECT_TRUE(cell.flags & CELL_EXPLORED) << c.x << "," << c.y;
        EXPECT_EQ(cell.shade, c.shade) << c.x << "," << c.y;
    }
    EXPECT_FALSE(map->Cell(At(9, 7)).flags & CELL_EXPLORED);
    EXPECT_FALSE(map->Cell(At(0, 0)).flags & CELL_EXPLORED); // outside the sector

    map->sectors[0]->RevealCellsWith(CELL_SURVEYED);
    EXPECT_TRUE(map->Cell(At(8, 7)).flags & CELL_SURVEYED);
    EXPECT_FALSE(map->Cell(At(9, 7)).flags & CELL_SURVEYED);
}

TEST_F(SectorTest, ResourceCountsOnlySurveyedForTheHuman) {
    Uniform('f');
    ASSERT_TRUE(map->FoundTown(At(3, 3), 0, true));
    ASSERT_TRUE(map->FoundTown(At(11, 11), 2, true));
    const auto put = [&](int x, int y, int good, uint32_t flags) {
        map->Cell(At(x, y)).resource = uint8_t(good);
        map->Cell(At(x, y)).flags |= flags;
    };
    put(4, 3, 5, CELL_SURVEYED);
    put(2, 3, 5, 0);
    put(3, 4, 9, CELL_SURVEYED | CELL_NEAR_CAMP); // NearCamp never counts
    put(12, 11, 5, 0);
    put(11, 12, 5, 0);
    map->CountSectorResources();
    const Town* human = map->TownAt(At(3, 3));
    const Town* rival = map->TownAt(At(11, 11));
    EXPECT_EQ(human->ResourceSites[5], 1);
    EXPECT_EQ(human->ResourceSites[9], 0);
    EXPECT_EQ(rival->ResourceSites[5], 2);
}

// Border edges: each edge's corners, and whether the runs close.
bool RunsClose(const std::vector<BorderEdge>& edges) {
    size_t start = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
        const bool last = i + 1 == edges.size() || edges[i + 1].first != edges[i].second;
        if (!last) continue;
        if (edges[i].second != edges[start].first) return false;
        start = i + 1;
    }
    return true;
}

TEST_F(SectorTest, BordersOfALoneSectorCloseAroundIt) {
    Uniform('f');
    ASSERT_TRUE(map->FoundTown(At(7, 7), 1, true));
    map->BuildSectorBorders();
    const auto& edges = map->sectors[0]->borderEdges;
    // 19 cells: the outline of a two-ring hexagon has 6 * 5 = 30 edges, in one closed run.
    EXPECT_EQ(edges.size(), 30u);
    EXPECT_TRUE(RunsClose(edges));
    EXPECT_EQ(map->borderLists[1].size(), 30u);
    // Normals are unit vectors pointing into the territory.
    const WorldPos centre = map->CellCentre(At(7, 7));
    for (const BorderEdge& e : edges) {
        const MapVertex& a = map->vertexGrid[size_t(e.first)];
        EXPECT_NEAR(e.normal[0] * e.normal[0] + e.normal[1] * e.normal[1], 1.0f, 1e-4f);
        EXPECT_GT(e.normal[0] * (centre.x - a.x) + e.normal[1] * (centre.y - a.y), 0.0f);
    }
    // A border at the map's edge is still a border.
    game.Reset();
    map->Clear();
    Uniform('f');
    ASSERT_TRUE(map->FoundTown(At(0, 7), 1, true));
    map->BuildSectorBorders();
    EXPECT_TRUE(RunsClose(map->sectors[0]->borderEdges));
    EXPECT_FALSE(map->sectors[0]->borderEdges.empty());
}

TEST_F(SectorTest, BordersOfTwoTouchingSectors) {
    const struct {
        int secondOwner;
        bool sharedInOwnerLists;
    } cases[] = {{2, true}, {1, false}};
    for (const auto& c : cases) {
        game.Reset();
        map->Clear();
        Uniform('f', 12);
        ASSERT_TRUE(map->FoundTown(At(3, 5), 1, true));
        ASSERT_TRUE(map->FoundTown(At(8, 5), c.secondOwner, true));
        map->BuildSectorBorders();
        const auto& a = map->sectors[0]->borderEdges;
        const auto& b = map->sectors[1]->borderEdges;
        // The edges the two sectors share appear in both lists, reversed.
        int shared = 0;
        for (const BorderEdge& e : a)
            for (const BorderEdge& f : b) shared += e.first == f.second && e.second == f.first;
        EXPECT_GT(shared, 0);
        EXPECT_TRUE(RunsClose(a));
        EXPECT_TRUE(RunsClose(b));
        // Between owners the shared edges are drawn; one owner's two towns draw only the outline.
        const size_t own =
            map->borderLists[1].size() +
            (c.secondOwner == 1 ? 0 : map->borderLists[size_t(c.secondOwner)].size());
        const size_t all = a.size() + b.size();
        EXPECT_EQ(own, c.sharedInOwnerLists ? all : all - 2 * size_t(shared)) << c.secondOwner;
    }
}

TEST_F(SectorTest, SmoothingPullsTheCoastAndLeavesInlandCornersAlone) {
    FillMap(*map, {"xxxxxx", "x....x", "x....x", "x....x", "xxxxxx"});
    const std::vector<MapVertex> before = map->vertexGrid;
    map->RebuildBorders();
    int moved = 0;
    for (size_t v = 0; v < before.size(); ++v)
        moved += before[v].x != map->vertexGrid[v].x || before[v].y != map->vertexGrid[v].y;
    EXPECT_GT(moved, 0);
    // A corner shared only by land cells does not move.
    int first = 0, second = 0;
    ASSERT_TRUE(map->EdgeVertices(At(2, 2), At(3, 2), first, second));
    EXPECT_EQ(map->vertexGrid[size_t(first)].x, before[size_t(first)].x);
    EXPECT_EQ(map->vertexGrid[size_t(first)].y, before[size_t(first)].y);
}

TEST_F(SectorTest, PreviewSpreadsUnexploredLandAsMountains) {
    Uniform('f');
    for (int i = 0; i < map->CellCount(); ++i) map->Cell(i).flags = 0;
    map->PreviewClaim(At(7, 7), -1);
    int marked = 0;
    for (int i = 0; i < map->CellCount(); ++i) marked += map->planeA[i] == SECTOR_PREVIEW;
    EXPECT_EQ(marked, 19); // unexplored cells spread as mountains: rounds 0 and 3 only
    for (int i = 0; i < map->CellCount(); ++i) map->Cell(i).flags = CELL_EXPLORED;
    map->PreviewClaim(At(7, 7), 255);
    marked = 0;
    for (int i = 0; i < map->CellCount(); ++i) marked += map->planeA[i] == SECTOR_PREVIEW;
    EXPECT_EQ(marked, 127);
    // Not a free site and no sector given: nothing is marked.
    ASSERT_TRUE(map->FoundTown(At(7, 7), 1, true));
    map->PreviewClaim(At(7, 7), -1);
    marked = 0;
    for (int i = 0; i < map->CellCount(); ++i) marked += map->planeA[i] == SECTOR_PREVIEW;
    EXPECT_EQ(marked, 0);
    // A sector's own regrowth preview sees its cells as free.
    map->PreviewClaim(At(7, 7), 0);
    marked = 0;
    for (int i = 0; i < map->CellCount(); ++i) marked += map->planeA[i] == SECTOR_PREVIEW;
    EXPECT_EQ(marked, 127);
}

TEST_F(SectorTest, SectorsRoundTripThroughTheMapsSave) {
    Uniform('f');
    ASSERT_TRUE(map->FoundTown(At(3, 3), 1, true));
    ASSERT_TRUE(map->FoundTown(At(10, 10), 2, true));
    Sector* s = map->sectors[1];
    s->surveyMarks = 2;
    s->surveyProgress = 0.75f;
    s->surveyFlags = 1;
    s->reservedB = 7;
    s->cellList = {4, 5, 6};
    auto out = SArc::ForMemorySave();
    s->Serialize(*out);
    ASSERT_FALSE(out->Failed());
    // index 1, reserved 4, centre 8, marks 4, progress 4, flags 4, list 4 + 3 * 4
    EXPECT_EQ(out->Bytes().size(), 1u + 4 + 8 + 4 + 4 + 4 + 4 + 12);
    Sector loaded;
    auto in = SArc::ForMemoryLoad(std::vector<uint8_t>(out->Bytes().begin(), out->Bytes().end()));
    loaded.Serialize(*in);
    ASSERT_FALSE(in->Failed());
    EXPECT_EQ(loaded.index, 1);
    EXPECT_EQ(loaded.centre, (HexXY{10, 10}));
    EXPECT_EQ(loaded.surveyMarks, 2);
    EXPECT_EQ(loaded.surveyProgress, 0.75f);
    EXPECT_EQ(loaded.surveyFlags, 1);
    EXPECT_EQ(loaded.reservedB, 7);
    EXPECT_EQ(loaded.cellList, (std::vector<int32_t>{4, 5, 6}));
    EXPECT_EQ(loaded.TypeId(), SAVE_SECTOR);

    // A damaged cell count is refused before anything is sized by it.
    std::vector<uint8_t> bad(out->Bytes().begin(), out->Bytes().end());
    bad[25] = 0xff;
    bad[26] = 0xff;
    bad[27] = 0xff;
    bad[28] = 0x7f;
    Sector broken;
    auto badIn = SArc::ForMemoryLoad(bad);
    broken.Serialize(*badIn);
    EXPECT_TRUE(badIn->Failed());
    EXPECT_TRUE(broken.cellList.empty());
}

} // namespace
