/*
 * Checks how the map keeps its cells, location lists, flags and sectors in step as locations come
 * and go, and how locations and the grid are saved and loaded. It also covers the texts for cells
 * and for a town's worst hazard. Most tests use the small desert map of MapWithGame, bind
 * locations to cells and look at the result through both the map and the game. The save tests read
 * the bytes into fresh objects and save those again, so a field lost on the way shows as a
 * difference in bytes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/sarc.h"
#include "economy/hazard.h"
#include "economy/markup.h"
#include "economy/supply_point.h"
#include "economy/town.h"
#include "ui/ui_root.h"
#include "world/camp.h"
#include "world/game.h"
#include "world/loc.h"
#include "world/player.h"
#include "economy/market_town.h"
#include "render/immediate_draw.h"
#include "world/sector.h"
#include "world/unit.h"
#include "world_fixture.h"

namespace {

// Runs the body against an archive in memory and returns a copy of what it wrote. A failed archive
// is recorded as a test failure, but the bytes are still returned.
std::vector<uint8_t> SaveBytes(const std::function<void(SArc&)>& body) {
    auto ar = SArc::ForMemorySave();
    body(*ar);
    EXPECT_FALSE(ar->Failed());
    const std::string& b = ar->Bytes();
    return std::vector<uint8_t>(b.begin(), b.end());
}

// A camp's record is the 20-byte location record, its level and its two tribute flags.
TEST(Location, BaseRecordRoundTripsInTwentyBytes) {
    Camp camp;
    for (uint8_t m : camp.targetMarks) EXPECT_EQ(m, 0);
    camp.kind = LOC_CAMP;
    camp.cell = 1234;
    camp.targetMarks = {1, 0, 2, 0, 0, 0, 0, 1};
    camp.level = 17;
    camp.tributePaid = true;
    const std::vector<uint8_t> bytes = SaveBytes([&](SArc& ar) { camp.Serialize(ar); });
    // 20 bytes of location record leave 6 for the camp itself: 4 for the level and 1 for each
    // flag.
    EXPECT_EQ(bytes.size(), 26u);

    Camp loaded;
    auto in = SArc::ForMemoryLoad(bytes);
    loaded.Serialize(*in);
    EXPECT_FALSE(in->Failed());
    EXPECT_EQ(loaded.kind, LOC_CAMP);
    EXPECT_EQ(loaded.cell, 1234);
    EXPECT_EQ(loaded.targetMarks, camp.targetMarks);
    EXPECT_EQ(loaded.level, 17);
    // The two flags differ in the saved camp, so reading them in the wrong order would show here.
    EXPECT_FALSE(loaded.payingTribute);
    EXPECT_TRUE(loaded.tributePaid);
    EXPECT_EQ(SaveBytes([&](SArc& ar) { loaded.Serialize(ar); }), bytes);

    // A damaged mark count is refused, not read past.
    std::vector<uint8_t> bad = bytes;
    // The mark count starts at byte 8 and is followed by the eight marks that end the 20-byte
    // record. 200 claims far more marks than the array can hold.
    bad[8] = 200;
    Camp broken;
    auto badIn = SArc::ForMemoryLoad(bad);
    broken.Serialize(*badIn);
    EXPECT_TRUE(badIn->Failed());
    EXPECT_EQ(broken.targetMarks, (std::array<uint8_t, 8>{}));
}

TEST(Location, FactoryMakesOnlyTheThreeKinds) {
    struct Case {
        int id;
        int typeId;
    };
    // A typeId of -1 stands for an id that must give null: those below 2, negative ones included,
    // and those above 4.
    const Case cases[] = {{0, -1}, {1, -1}, {2, SAVE_TOWN}, {3, SAVE_CAMP}, {4, SAVE_SUPPLY_POINT},
                          {5, -1}, {-3, -1}};
    for (const Case& c : cases) {
        // The caller owns what the factory returns, so the pointer is wrapped at once.
        std::unique_ptr<CLoc> loc(CreateLocation(c.id));
        if (c.typeId < 0) {
            EXPECT_EQ(loc, nullptr) << c.id;
        } else {
            ASSERT_NE(loc, nullptr) << c.id;
            EXPECT_EQ(loc->TypeId(), c.typeId);
        }
    }
}

// A game on an 8 x 6 map, all of it land. Cells are numbered row by row, so (x, y) is cell y * 8 +
// x and adding 8 moves one row down. The UI root is created before the game and deleted after it,
// so it exists for the game's whole life.
class MapWithGame : public ::testing::Test {
protected:
    void SetUp() override {
        root = new UIRoot;
        game = new Game;
        map = GetRenderMap();
        map->SetSize(8, 6);
        for (int i = 0; i < map->CellCount(); ++i) map->Cell(i).terrain = TERRAIN_DESERT;
    }
    void TearDown() override {
        delete game;
        delete root;
    }
    UIRoot* root = nullptr;
    Game* game = nullptr;
    CRenderMap* map = nullptr;
};

TEST_F(MapWithGame, BindingLocationsSetsFlagsListsAndCampHalos) {
    SupplyPoint* point = map->AddSupplyPoint(map->CellIndex(1, 1));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->kind, LOC_SUPPLY_POINT);
    EXPECT_EQ(map->supplyPoints, (std::vector<SupplyPoint*>{point}));

    auto* town = new Town;
    const int townCell = map->CellIndex(5, 2);
    // One call has to update the cell, the game's list of towns and the map's list of locations;
    // the checks below look at each of them.
    map->AddLocation(town, LOC_TOWN, townCell);
    EXPECT_EQ(map->TownAt(townCell), town);
    EXPECT_EQ(map->CampAt(townCell), nullptr);
    EXPECT_EQ(game->towns.pointers(), (std::vector<Town*>{town}));
    EXPECT_EQ(map->MarketAt(townCell), town->Market.get());

    auto* camp = new Camp;
    const int campCell = map->CellIndex(2, 4);
    map->AddLocation(camp, LOC_CAMP, campCell);
    EXPECT_EQ(map->CampAt(campCell), camp);
    EXPECT_EQ(game->camps.pointers(), (std::vector<CLoc*>{camp}));
    EXPECT_EQ(map->locations.size(), 3u);
    // The camp and its six neighbours are NearCamp, and so NearSettled; a cell two away is not.
    EXPECT_TRUE(map->Cell(campCell).flags & CELL_NEAR_CAMP);
    for (int d = 0; d < 6; ++d) {
        const int n = map->Neighbour(2, 4, d);
        EXPECT_TRUE(map->Cell(n).flags & CELL_NEAR_CAMP) << d;
        EXPECT_TRUE(map->Cell(n).flags & CELL_NEAR_SETTLED) << d;
    }
    EXPECT_FALSE(map->Cell(map->CellIndex(4, 4)).flags & CELL_NEAR_CAMP);
    EXPECT_TRUE(map->Cell(map->CellIndex(4, 4)).flags &
                CELL_NEAR_SETTLED); // next to a NearCamp cell
    // Three cells from the camp: NearCamp reaches one cell and NearSettled one further. The town
    // at (5, 2) does not put this cell near a settlement either.
    EXPECT_FALSE(map->Cell(map->CellIndex(5, 4)).flags & CELL_NEAR_SETTLED);

    // Marks of players 0-3 show; those of 4-7 do not.
    EXPECT_FALSE(map->IsLocationMarked(campCell));
    camp->targetMarks[5] = TARGET_ATTACK;
    EXPECT_FALSE(map->IsLocationMarked(campCell));
    camp->targetMarks[2] = TARGET_RAID;
    EXPECT_TRUE(map->IsLocationMarked(campCell));

    // Removing the camp clears its halo, its flag and finishes its units.
    auto* bandits = new Unit;
    // Only its owner and its position tie this unit to the camp, so removing the camp has to find
    // it by those.
    bandits->Init(BANDIT_OWNER, UNIT_BANDIT, map->CellCentre(campCell));
    game->units.push_back(std::unique_ptr<Unit>(bandits));
    map->RemoveLocation(camp);
    EXPECT_EQ(map->CampAt(campCell), nullptr);
    EXPECT_FALSE(map->Cell(campCell).flags & (CELL_CAMP | CELL_NEAR_CAMP | CELL_NEAR_SETTLED));
    EXPECT_TRUE(game->camps.empty());
    EXPECT_EQ(bandits->state, UNIT_FINISHED);
    EXPECT_EQ(map->locations.size(), 2u);
}

TEST_F(MapWithGame, RemovingATownMovesTheLastSectorIntoItsPlace) {
    game->CreatePlayers();
    std::vector<Town*> towns;
    for (int i = 0; i < 3; ++i) {
        auto* t = new Town;
        t->Owner = 2;
        // The towns stand at x = 1, 3 and 5 of row 2, which are cells 17, 19 and 21.
        const int cell = map->CellIndex(1 + 2 * i, 2);
        map->AddLocation(t, LOC_TOWN, cell);
        auto* s = new Sector;
        s->index = i;
        s->homeCell = cell;
        // A sector's index must equal its position in this list, because the cells store that
        // number and not a pointer.
        map->sectors.push_back(s);
        map->Cell(cell).sector = uint8_t(i);
        map->Cell(cell + 8).sector = uint8_t(i);
        towns.push_back(t);
    }
    game->players[2]->defeated = false;
    game->lastYear = 20;
    map->RemoveLocation(towns[0]);
    ASSERT_EQ(map->sectors.size(), 2u);
    EXPECT_EQ(map->sectors[0]->index, 0);
    EXPECT_EQ(map->sectors[0]->homeCell, map->CellIndex(5, 2)); // the last one moved in
    // The cells of the moved sector must be renumbered with it. Left at 2, they would point past
    // the end of a list that now has two entries.
    EXPECT_EQ(map->Cell(map->CellIndex(5, 2)).sector, 0);
    // The sectors are regrown afterwards: the town of sector 1 now reaches the freed cell.
    EXPECT_EQ(map->Cell(map->CellIndex(1, 2)).sector, 1);
    EXPECT_EQ(game->towns.pointers(), (std::vector<Town*>{towns[1], towns[2]}));
    EXPECT_FALSE(game->players[2]->defeated);

    // Removing the last sector of the list (town 1's) renumbers nothing.
    map->RemoveLocation(towns[1]);
    ASSERT_EQ(map->sectors.size(), 1u);
    // The sector of the third town has held slot 0 since the first removal. The one just removed
    // was last in the list, so nothing had to move.
    EXPECT_EQ(map->Cell(map->CellIndex(5, 2)).sector, 0);
    EXPECT_EQ(map->Cell(map->CellIndex(5, 2) + 8).sector, 0);
    EXPECT_FALSE(game->players[2]->defeated);
    // Nor does removing the only one.
    map->RemoveLocation(towns[2]);
    EXPECT_TRUE(map->sectors.empty());
    EXPECT_TRUE(game->players[2]->defeated); // its last town went
}

TEST_F(MapWithGame, ATownGoingReleasesItsAttackersAndFinishesItsOwnUnits) {
    game->CreatePlayers();
    auto* town = new Town;
    town->Owner = 2;
    const int cell = map->CellIndex(4, 3);
    map->AddLocation(town, LOC_TOWN, cell);
    // Adds a unit to the game, which owns it from then on; the returned pointer is for the checks.
    // Removing a town finishes units without deleting them, so those pointers can still be read
    // afterwards.
    const auto add = [this](int owner, int kind, int state, WorldPos home, WorldPos target) {
        auto* u = new Unit;
        u->Init(owner, kind, home);
        u->state = state;
        u->targetPoint = target;
        game->units.push_back(std::unique_ptr<Unit>(u));
        return u;
    };
    const WorldPos away = map->CellCentre(map->CellIndex(0, 0));
    const WorldPos other = map->CellCentre(map->CellIndex(7, 5));
    // Four units that differ in what ties them to the town: one attacks it, one attacks another
    // cell, one guards it for its owner, and one is homed there but heads elsewhere.
    Unit* attacker = add(0, UNIT_ARMY, UNIT_ATTACKING_LOCATION, away, map->CellCentre(cell));
    Unit* elsewhere = add(0, UNIT_ARMY, UNIT_ATTACKING_LOCATION, away, other);
    Unit* patrol = add(2, UNIT_PATROL, UNIT_GUARDING, map->CellCentre(cell), map->CellCentre(cell));
    Unit* caravan = add(2, UNIT_CARAVAN, UNIT_GOING, map->CellCentre(cell), other);
    // The town's sector, followed by the empty entry a loaded list can hold.
    auto* sector = new Sector;
    sector->index = 0;
    sector->homeCell = cell;
    map->sectors = {sector, nullptr};
    map->Cell(cell).sector = 0;

    map->RemoveLocation(town);
    // The last entry moves into the freed slot as usual, but here it is null, so the renumbering
    // must not read through it.
    EXPECT_EQ(map->sectors, (std::vector<Sector*>{nullptr}));
    EXPECT_EQ(attacker->state, UNIT_GUARDING);            // looks for other work
    EXPECT_EQ(elsewhere->state, UNIT_ATTACKING_LOCATION); // another target: untouched
    EXPECT_EQ(patrol->state, UNIT_FINISHED);
    EXPECT_EQ(caravan->state, UNIT_FINISHED); // homed on the cell
    EXPECT_TRUE(game->towns.empty());
    EXPECT_FALSE(map->Cell(cell).flags & CELL_TOWN);
}

TEST_F(MapWithGame, KnownMarketsNeedAnExploredLandCell) {
    ASSERT_NE(map->AddSupplyPoint(map->CellIndex(3, 3)), nullptr);
    const int cell = map->CellIndex(3, 3);
    // MarketAt ignores exploration; KnownMarketAt is the one that asks for it.
    EXPECT_NE(map->MarketAt(cell), nullptr);
    EXPECT_EQ(map->KnownMarketAt(cell), nullptr);
    EXPECT_TRUE(map->LacksKnownMarket(cell)); // not explored yet
    map->Cell(cell).flags |= CELL_EXPLORED;
    EXPECT_FALSE(map->LacksKnownMarket(cell));
    EXPECT_EQ(map->KnownMarketAt(cell), map->MarketAt(cell));
    // The cell is still explored and still has its supply point, so the terrain alone must hide
    // the market.
    map->Cell(cell).terrain = TERRAIN_OFF_MAP; // off-map cells never offer one
    EXPECT_EQ(map->KnownMarketAt(cell), nullptr);
    EXPECT_EQ(map->KnownMarketAt(-1), nullptr);
    // The map has 48 cells, so 999 is past the end and must give null rather than be read.
    EXPECT_EQ(map->MarketAt(999), nullptr);
    // No market at all counts as lacking a known one, just as an unexplored market does.
    EXPECT_TRUE(map->LacksKnownMarket(map->CellIndex(0, 0)));
}

TEST_F(MapWithGame, CellTexts) {
    auto* town = new Town;
    town->Name = "Qarabel";
    map->AddLocation(town, LOC_TOWN, map->CellIndex(2, 2));
    map->AddSupplyPoint(map->CellIndex(7, 5));
    map->Cell(map->CellIndex(4, 1)).terrain = TERRAIN_OASIS;
    EXPECT_EQ(CellText(HexCentre(2, 2), false), "Qarabel");
    EXPECT_EQ(CellText(HexCentre(2, 2), true), "Qarab");
    town->Name = "\xC3\x89l\xC3\xA2nbrook"; // accented letters take two bytes each
    // The short form keeps five letters, not five bytes. These five take seven bytes; a cut after
    // five bytes would leave only three letters.
    EXPECT_EQ(CellText(HexCentre(2, 2), true), "\xC3\x89l\xC3\xA2nb");
    town->Name = "Qarabel";
    // A cell without a location is named by its terrain and its coordinates.
    EXPECT_EQ(CellText(HexCentre(4, 1), false), "Oasis (4, 1)");
    // The expected text calls CompassText itself, so this checks the prefix and the choice of long
    // or short form, not the bearing.
    EXPECT_EQ(CellText(HexCentre(7, 5), false), "Trade Route " + CompassText(7, 5, false));
    EXPECT_EQ(CellText(HexCentre(7, 5), true), "TR:" + CompassText(7, 5, true));
    EXPECT_EQ(CellText(WorldPos{-5.0f, -5.0f}, false), "Unknown");
}

TEST_F(MapWithGame, ResetForgetsTheOldLocationsOnTheCells) {
    const int cell = map->CellIndex(3, 3);
    map->AddLocation(new Town, LOC_TOWN, cell);
    map->AddSupplyPoint(map->CellIndex(1, 1));
    game->Reset();
    EXPECT_EQ(map->TownAt(cell), nullptr);
    // The cell holds its own pointer to the location, so clearing the lists is not enough: a
    // pointer left here would still lead to the old town.
    EXPECT_EQ(map->Cell(cell).location, nullptr);
    EXPECT_TRUE(map->supplyPoints.empty());
    EXPECT_TRUE(map->locations.empty());
}

TEST_F(MapWithGame, SaveAndLoadOfTheGridRoundTrips) {
    map->RebuildVertexGrid();
    for (int i = 0; i < map->CellCount(); ++i) {
        MapCell& c = map->Cell(i);
        // The values vary from cell to cell, so that swapped fields or a slip by one cell would
        // show. The last cell, 47, gets terrain 9, shade 72 and reserved -47, which also tests
        // that the sign survives.
        c.terrain = uint8_t(2 + i % 10);
        c.resource = uint8_t(i % 7 == 0 ? 3 : 255);
        c.flags = uint32_t(i % 2 ? CELL_EXPLORED : CELL_SURVEYED);
        c.shade = uint8_t(25 + i);
        c.reserved = -i;
    }
    // Added after the loop, which assigns the flags outright and would wipe any that binding the
    // point sets.
    SupplyPoint* point = map->AddSupplyPoint(map->CellIndex(6, 1));
    point->targetMarks[0] = 1;
    map->fullyExplored = true;
    map->landMinX = 1.5f;
    map->landMaxY = 9.0f;
    const std::vector<uint8_t> bytes = SaveBytes([&](SArc& ar) { map->Serialize(ar); });

    CRenderMap loaded;
    auto in = SArc::ForMemoryLoad(bytes);
    loaded.Serialize(*in);
    // Loading takes two passes. Serialize reads the records, and only then can
    // SerializeReferences, with fix-up on, turn the saved references into pointers to the loaded
    // locations.
    in->SetFixUp(true);
    loaded.SerializeReferences(*in);
    ASSERT_FALSE(in->Failed()) << in->ErrorText();
    ASSERT_EQ(loaded.Width(), 8);
    ASSERT_EQ(loaded.Height(), 6);
    for (int i = 0; i < map->CellCount(); ++i) {
        EXPECT_EQ(loaded.Cell(i).terrain, map->Cell(i).terrain);
        EXPECT_EQ(loaded.Cell(i).resource, map->Cell(i).resource);
        EXPECT_EQ(loaded.Cell(i).flags, map->Cell(i).flags);
        EXPECT_EQ(loaded.Cell(i).shade, map->Cell(i).shade);
        EXPECT_EQ(loaded.Cell(i).reserved, map->Cell(i).reserved);
    }
    ASSERT_EQ(loaded.supplyPoints.size(), 1u);
    const int pointCell = map->CellIndex(6, 1);
    // The cell must point to the loaded map's own supply point, not to the one in the map that was
    // saved.
    EXPECT_EQ(loaded.Cell(pointCell).location, loaded.supplyPoints[0]);
    EXPECT_EQ(loaded.locations, (std::vector<CLoc*>{loaded.supplyPoints[0]}));
    EXPECT_EQ(loaded.supplyPoints[0]->targetMarks[0], 1);
    EXPECT_TRUE(loaded.fullyExplored);
    EXPECT_EQ(loaded.landMinX, 1.5f);
    EXPECT_EQ(loaded.vertexGrid.size(), map->vertexGrid.size());
    // This also covers what is not compared by name above, such as landMaxY.
    EXPECT_EQ(SaveBytes([&](SArc& ar) { loaded.Serialize(ar); }), bytes);
}

TEST_F(MapWithGame, DamagedGridFilesAreRefused) {
    const std::vector<uint8_t> bytes = SaveBytes([&](SArc& ar) { map->Serialize(ar); });
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    // Width and height are the first two 4-byte numbers, low byte first, so offsets 3 and 7 hit
    // their high bytes. Width 8 becomes 1073741832, and height 6 turns negative because its sign
    // bit is set.
    const Case cases[] = {
        {"huge width", 3, 0x40},
        {"negative height", 7, 0x80},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = bytes;
        bad[c.offset] = c.value;
        CRenderMap loaded;
        auto in = SArc::ForMemoryLoad(bad);
        loaded.Serialize(*in);
        EXPECT_TRUE(in->Failed()) << c.what;
        // The size has to be refused before any cells are made for it.
        EXPECT_EQ(loaded.CellCount(), 0) << c.what;
    }
    // Cut short anywhere: an error, and no cell is left holding an unresolved reference.
    for (size_t cut : {size_t(20), bytes.size() / 2, bytes.size() - 3}) {
        std::vector<uint8_t> shortBytes(bytes.begin(), bytes.begin() + long(cut));
        CRenderMap loaded;
        auto in = SArc::ForMemoryLoad(shortBytes);
        loaded.Serialize(*in);
        EXPECT_TRUE(in->Failed()) << cut;
        // Some cells may have been read before the cut. No fix-up pass follows a failed load, so
        // their locations must already be null.
        for (int i = 0; i < loaded.CellCount(); ++i) EXPECT_EQ(loaded.Cell(i).location, nullptr);
    }
}

} // namespace

namespace {

TEST(TownTexts, WorstHazardLineOnlyForTheHumansTowns) {
    Town town;
    town.Owner = 0;
    // Every hazard the town has starts unrated; GetHazard can return null, hence the check.
    for (int i = 0; i < TownHazardCount; ++i)
        if (Hazard* h = town.GetHazard(i)) h->SetLevel(LevelNA);
    // Nothing rated: the line falls back to Morale, with the icon of its level (N/A: 50).
    EXPECT_EQ(TownWorstHazardText(&town), ColourTag(LevelColour(LevelNA)) + IconTag(50) +
                                              HazardName(HZ_Morale) + " " + LevelWord(LevelNA) +
                                              "<#>\n\r");

    ASSERT_NE(town.GetHazard(HZ_Water), nullptr);
    town.GetHazard(HZ_Food)->SetLevel(LevelGood);
    town.GetHazard(HZ_Water)->SetLevel(LevelPoor);
    town.GetHazard(HZ_Popularity)->SetLevel(LevelAwful); // not a need: never the worst
    const std::string line = TownWorstHazardText(&town);
    uint32_t colour = 0;
    int level = -1;
    // Asked separately for the same town, so that the line's icon and colour can be compared with
    // what this function picks.
    const int icon = WorstHazardIcon(town, &colour, &level);
    EXPECT_EQ(icon, HazardIconId(HZ_Water));
    // A search from the end limited to position 0 succeeds only if the line starts with this text.
    EXPECT_EQ(line.rfind(ColourTag(colour) + IconTag(icon), 0), 0u) << line;
    EXPECT_NE(line.find(std::string(HazardName(HZ_Water)) + " " + LevelWord(LevelPoor)),
              std::string::npos)
        << line;
    EXPECT_EQ(line.substr(line.size() - 5), "<#>\n\r");
    EXPECT_EQ(ImmediateDraw::CurrentColour(),
              LevelColour(LevelPoor)); // the line's colour is left set

    // The ratings are unchanged, so the owner alone makes the line empty.
    town.Owner = 2;
    EXPECT_EQ(TownWorstHazardText(&town), "");
    EXPECT_EQ(TownWorstHazardText(nullptr), "");
}

} // namespace
