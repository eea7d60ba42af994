// Placing buildings on the site grid, the site search, facings and taking buildings away.

#include "economy_fixture.h"

#include <cmath>
#include <set>

#include "economy/hazard.h"
#include "economy/population.h"
#include "economy/town_economy.h"
#include "economy/site_ground.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "world/game.h"
#include "world/player.h"
#include "world/world_map.h"

using namespace econtest;

namespace {

// Ground with a steep or flooded patch of site cells.
class PatchyGround : public ISiteGround {
public:
    // The flag selects one obstacle at a time: when flooded, the patch drops from 6 to 3 but keeps
    // the default normal; otherwise the height stays at 6 everywhere and only the normal tilts.
    float HeightAt(float x, float y) const override {
        return InPatch(x, y) && flooded ? 3.0f : 6.0f;
    }
    GroundNormal NormalAt(float x, float y) const override {
        // A unit vector (0.36 + 0.64 = 1) leaning about 37 degrees along x, so the patch is
        // refused for its slope alone.
        if (InPatch(x, y) && !flooded) return {0.6f, 0.0f, 0.8f};
        return {};
    }
    // 126 is cell 42 times the 3 units of a site cell, which is why the site search tests expect
    // to start at 42, 42.
    float Centre() const override { return 126.0f; }
    // Takes world positions and converts them to cells first. The ranges are half open, so the
    // patch is the 4 x 4 block of cells 10 to 13 on both axes.
    bool InPatch(float x, float y) const {
        return SiteGridSquare(x) >= 10 && SiteGridSquare(x) < 14 && SiteGridSquare(y) >= 10 &&
               SiteGridSquare(y) < 14;
    }
    bool flooded = false;
};

// Level ground at height 1 everywhere, low enough that the site search finds no cell for a
// building. Tests use it to reach the case where there is no room.
class UnderWater : public ISiteGround {
public:
    float HeightAt(float, float) const override { return 1.0f; }
    GroundNormal NormalAt(float, float) const override { return {}; }
    float Centre() const override { return 126.0f; }
};

// Changes the factor of id 11 alone and leaves the others neutral at 1, so a changed result can
// only come from that upgrade.
class FactorTree : public TechTree {
public:
    float Factor(int id) const override { return id == 11 ? 1.25f : 1.0f; }
};

class Placement : public testing::Test {
protected:
    Placement() { town.Level = TownLevelCamp; }
    Tables tables;
    Town town;
};

TEST_F(Placement, ResourceBuildingNeedsASiteOfItsGood) {
    // Without a site of good 9 the key is refused by each route: at a chosen cell, with the
    // unplaced marker, and through automatic placement. The empty list afterwards shows that a
    // refusal leaves no half-made building behind.
    EXPECT_FALSE(town.PlaceBuilding(1009, 10, 10, true));
    EXPECT_FALSE(town.PlaceBuilding(1009, UnplacedCell, UnplacedCell, false));
    EXPECT_FALSE(town.PlaceBuildingAuto(1009));
    EXPECT_TRUE(town.Buildings.empty());
    // The single site added here is all that differs from the first refused call. Key 1009 stands
    // for good 9, and placing it both marks the building's SiteGood and counts the site as used.
    town.ResourceSites[9] = 1;
    EXPECT_TRUE(town.PlaceBuilding(1009, 10, 10, true));
    EXPECT_EQ(town.Buildings.back()->SiteGood, 9);
    EXPECT_EQ(town.SitesInUse[9], 1);
}

TEST_F(Placement, UnknownBuildKeysAreRefused) {
    // The placing call and the query must agree on every key here, so a caller can ask CanPlaceAt
    // first. Keys outside the plain types are not accepted just because they fall in the
    // thousands: 1020 and 2020 are refused too.
    for (int key : {-1, 45, 999, 1002, 2000, 1020, 2020, 5000}) {
        EXPECT_FALSE(town.PlaceBuilding(key, 1, 1, true)) << key;
        EXPECT_FALSE(town.CanPlaceAt(key, 1, 1)) << key;
    }
    EXPECT_TRUE(town.Buildings.empty());
}

TEST_F(Placement, InstantPlacementSkipsTheGroundTestButNotOverlap) {
    // Runs the same checks against both kinds of bad ground, with a new town each time so that the
    // building from the first pass cannot block the second.
    for (bool flooded : {false, true}) {
        PatchyGround ground;
        ground.flooded = flooded;
        Town t;
        t.SetGround(&ground);
        // Cell 11, 11 lies inside the patch of cells 10 to 13, so the ordinary test and the
        // ordinary placement must both refuse it.
        EXPECT_FALSE(t.IsSiteFree(12, 11, 11, false)) << flooded;
        EXPECT_FALSE(t.PlaceBuilding(12, 11, 11, false)) << flooded;
        ASSERT_TRUE(t.PlaceBuilding(12, 11, 11, true)) << flooded;
        const Building* b = t.Buildings.back();
        EXPECT_TRUE(b->IsComplete());
        // An instant building starts with Progress one past BuildTime, which is what makes
        // IsComplete true at once.
        EXPECT_EQ(b->Progress, b->BuildTime + 1);
        EXPECT_FALSE(t.PlaceBuilding(12, 12, 12, true)) << "overlap is still tested";
        // Cell 20, 20 is clear of both the patch and the new building, which shows that the
        // earlier refusals came from the place and not from the type.
        EXPECT_TRUE(t.IsSiteFree(12, 20, 20, false));
    }
}

TEST_F(Placement, FootprintsMayTouchButNotOverlap) {
    ASSERT_TRUE(town.PlaceBuilding(BT_Market, 10, 10, false)); // 2 x 2: cells 10..11
    const struct {
        // Two 2 x 2 footprints overlap only when their corners differ by less than 2 on both axes.
        // For 11, 9 the differences are 1 and 1, so it is refused; for 12, 10 they are 2 and 0, so
        // the two share an edge and it is free.
        int x, y;
        bool free;
    } cases[] = {
        {11, 11, false}, {9, 9, false}, {12, 12, true}, {12, 10, true},
        {10, 12, true},  {8, 10, true}, {8, 8, true},   {11, 9, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(town.IsSiteFree(BT_Market, c.x, c.y, false), c.free) << c.x << "," << c.y;
    // Scenery occupies its footprint too.
    ASSERT_TRUE(town.PlaceBuilding(BT_Trunk, 30, 30, true));
    // A market at 29, 29 covers cells 29 to 30 and so meets the trunk at 30, 30. Passing true does
    // not lift the overlap test.
    EXPECT_FALSE(town.IsSiteFree(BT_Market, 29, 29, true));
}

// Copies the town's level and building count at the moment of the placing event. Checking the town
// after PlaceBuilding returns would show only the final state and not the order of the steps.
class LevelAtPlacement : public Scenario {
public:
    void OnEvent(int event, int argument) override {
        if (event == EVENT_BUILDING_PLACED)
            placed.push_back({argument, town->Level, static_cast<int>(town->Buildings.size())});
    }
    struct Seen {
        int type, level, buildings;
    };
    std::vector<Seen> placed;
    // Must be set before the first placement, because OnEvent reads through it without a null
    // check. The town stays owned by the test.
    Town* town = nullptr;
};

TEST_F(Placement, TownHallRaisesTheCampBeforeItJoinsTheList) {
    LevelAtPlacement s;
    s.town = &town;
    Game game; // the scenario's hooks are the running game's
    game.scenario = &s;
    town.Owner = 0;
    ASSERT_TRUE(town.PlaceBuilding(BT_Tent, 42, 42, true));
    ASSERT_TRUE(town.PlaceBuilding(BT_TownHall, 20, 20, false));
    // Detached here so that the palace placed further down is not recorded and the list keeps its
    // two entries.
    game.scenario = nullptr;
    ASSERT_EQ(s.placed.size(), 2u);
    EXPECT_EQ(s.placed[1].type, BT_TownHall);
    EXPECT_EQ(s.placed[1].level, TownLevelCamp); // the event comes first
    // Only the tent is counted: at the time of the event the town hall is not yet in the list. A
    // handler therefore cannot find the new building at the back of Buildings.
    EXPECT_EQ(s.placed[1].buildings, 1);
    EXPECT_EQ(town.Level, TownLevelTown);
    // A Sink above zero means the building has begun to go down; it remains in the list until it
    // is collapsed.
    EXPECT_GE(town.Buildings[0]->Sink, 0.01f); // the tent goes once the camp is a town
    ASSERT_TRUE(town.PlaceBuilding(BT_Palace, 30, 30, false));
    EXPECT_EQ(town.Level, TownLevelCity);
}

TEST_F(Placement, HumanConstructionTimeIsShortenedByTheUpgrade) {
    // A round time makes the division exact: 30 / 1.25 = 24 days for the human owner, while the
    // town of owner 3 keeps the full 30.
    BuildingTypes()[6].BuildTime = 30;
    FactorTree tree;
    // The tree is a global pointer and the replacement lives on this test's stack, so the old one
    // has to be put back before the test returns.
    TechTree* old = GetTechTree();
    SetTechTree(&tree);
    town.Owner = 0;
    ASSERT_TRUE(town.PlaceBuilding(6, 1, 1, false));
    EXPECT_EQ(town.Buildings.back()->BuildTime, 24);
    town.Owner = 3;
    ASSERT_TRUE(town.PlaceBuilding(6, 5, 5, false));
    EXPECT_EQ(town.Buildings.back()->BuildTime, 30);
    EXPECT_EQ(town.Buildings.back()->Progress, 0);
    SetTechTree(old);
}

TEST_F(Placement, FacingTowardsTheCentre) {
    const float c = 126.0f;
    // Close to the centre there is no useful direction, so the facing is exactly 0, at the centre
    // itself and also 1.5 units away.
    EXPECT_EQ(BuildingFacing(c + 1.5f, c), 0.0f);
    EXPECT_EQ(BuildingFacing(c, c), 0.0f);
    // At 10 units out the facing snaps to a quarter turn, whatever the direction. The step of 17
    // degrees gives mostly odd angles, which would show up as remainders if the snapping were
    // lost.
    for (float angle = 0; angle < 360; angle += 17) {
        const float a = angle * 3.14159265f / 180;
        const float f = BuildingFacing(c + 10 * std::cos(a), c + 10 * std::sin(a));
        EXPECT_EQ(std::fmod(f, 90.0f), 0.0f) << angle;
    }
    // At 20 units the facing is no longer snapped and follows the real angle, hence the tolerance.
    EXPECT_NEAR(BuildingFacing(c + 20, c), 0.0f, 1e-4);
    EXPECT_NEAR(BuildingFacing(c, c - 20), 90.0f, 1e-4);
    // The angle grows as y falls. With offsets of -20 and -1 it is 180 degrees less atan(1 / 20),
    // which is 2.8624, a value that snapping would have turned into 180.
    EXPECT_NEAR(BuildingFacing(c - 20, c - 1), 180.0f - 2.8624f, 1e-3);
}

TEST_F(Placement, PlacedBuildingSitsOnItsSite) {
    ASSERT_TRUE(town.PlaceBuilding(BT_Mansion, 50, 40, false)); // 3 x 3
    const Building* b = town.Buildings.back();
    // CellX and CellY name the footprint's low corner, while Position is its middle. For a 3 x 3
    // building at 50, 40 that is (51.5 x 3, 41.5 x 3) = (154.5, 124.5).
    EXPECT_FLOAT_EQ(b->Position[0], (50 + 1.5f) * 3);
    EXPECT_FLOAT_EQ(b->Position[1], (40 + 1.5f) * 3);
    EXPECT_FLOAT_EQ(b->Position[2], 5.0f); // the flat ground's height
    EXPECT_FLOAT_EQ(b->Facing, BuildingFacing(b->Position[0], b->Position[1]));
}

TEST_F(Placement, SceneryGetsARandomFacingAndASmallOffset) {
    GameSrand(5);
    std::set<float> facings;
    for (int i = 0; i < 10; ++i) {
        // Steps of two cells keep each rock clear of the one before, so overlap never refuses a
        // placement, while i % 3 cycles through three rock types.
        ASSERT_TRUE(town.PlaceBuilding(BT_RockFirst + i % 3, 2 * i, 60, true));
        const Building* b = town.Buildings.back();
        facings.insert(b->Facing);
        EXPECT_GE(b->Facing, 0.0f);
        EXPECT_LE(b->Facing, 360.0f);
        // The offset is measured from the middle of a single cell and may reach 1 unit, a third of
        // the cell's width, so the rock's middle stays inside its own cell.
        EXPECT_LE(std::fabs(b->Position[0] - (2 * i + 0.5f) * 3), 1.0f);
        EXPECT_LE(std::fabs(b->Position[1] - 60.5f * 3), 1.0f);
    }
    // Ten draws from a fixed seed should give more than five different facings; a constant or
    // quarter-turn facing would give at most a handful.
    EXPECT_GT(facings.size(), 5u);
}

// Placed without a site, as the town view later positions it.
Building* PlaceAndPosition(Town& t, int key) {
    // Runs the two halves of automatic placement in order: the first only makes the building and
    // leaves it without a cell, the second runs the site search. Returns null if the placement is
    // refused. The town keeps ownership, and the building is read from the back of the list, where
    // new ones are added.
    if (!t.PlaceBuildingAuto(key)) return nullptr;
    Building* b = t.Buildings.back();
    EXPECT_EQ(b->CellX, UnplacedCell) << "no site until the town view draws it";
    EXPECT_EQ(b->CellY, UnplacedCell);
    t.PositionBuilding(b);
    return b;
}

TEST_F(Placement, SiteSearchStartsAtTheCentreAndWalksRings) {
    // Tents are placed without jitter: the first at the centre cell, the next on ring 1.
    const std::pair<int, int> cells[] = {{42, 42}, {41, 42}, {41, 43}, {42, 43}};
    for (const auto& [x, y] : cells) {
        const Building* b = PlaceAndPosition(town, BT_Tent);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->CellX, x);
        EXPECT_EQ(b->CellY, y);
        EXPECT_FLOAT_EQ(b->Position[2], 5.0f) << "on the town's ground";
    }
}

TEST_F(Placement, AutoPlacementSearchesNoSiteUntilTheBuildingIsPositioned) {
    // The site search (and its random jitter) runs when the town view first draws the building:
    // placing draws from the generator only what making any building draws.
    GameSrand(7);
    ASSERT_TRUE(town.PlaceBuilding(BT_Market, UnplacedCell, UnplacedCell, false));
    // The generator's state after making a market with an explicit unplaced cell is the yardstick.
    // The second town starts from the same seed, so an equal state means automatic placement drew
    // nothing extra.
    const uint32_t made = GameRandState();
    Town other;
    other.Level = TownLevelCamp;
    GameSrand(7);
    ASSERT_TRUE(other.PlaceBuildingAuto(BT_Market));
    EXPECT_EQ(GameRandState(), made);
    other.PositionBuilding(other.Buildings.back());
    EXPECT_NE(GameRandState(), made) << "the jittered search";
}

TEST_F(Placement, OtherTypesStartWithinThreeCellsOfTheCentre) {
    GameSrand(11);
    std::set<std::pair<int, int>> starts;
    for (int i = 0; i < 40; ++i) {
        // New towns each time keep the grid empty, so the cell found is the jittered start itself
        // and not a later ring.
        Town t;
        const Building* b = PlaceAndPosition(t, BT_Market);
        ASSERT_NE(b, nullptr);
        EXPECT_LE(std::abs(b->CellX - 42), 3);
        EXPECT_LE(std::abs(b->CellY - 42), 3);
        starts.insert({b->CellX, b->CellY});
        Town hall;
        ASSERT_NE(PlaceAndPosition(hall, BT_TownHall), nullptr);
        // The town hall is positioned without jitter and takes column 42 in each of the 40 rounds.
        EXPECT_EQ(hall.Buildings[0]->CellX, 42);
    }
    // Three cells either way allow 7 x 7 = 49 starts, so 40 draws should give well over ten
    // different ones.
    EXPECT_GT(starts.size(), 10u);
}

TEST_F(Placement, CrowdedGridFillsUpAndThenSinksTheRest) {
    // The search reaches 12 rings around its jittered start, so a few hundred markets fit; the
    // ones positioned after that find no site and sink at the corner.
    GameSrand(3);
    int standing = 0, sunk = 0;
    for (int i = 0; i < 400; ++i) {
        const Building* b = PlaceAndPosition(town, BT_Market);
        ASSERT_NE(b, nullptr);
        // Sink tells the two outcomes apart: exactly 0 for a market that found a site, and 1 for
        // one that did not and was put at cell 0, 0.
        if (b->Sink == 0.0f) {
            ++standing;
        } else {
            ++sunk;
            EXPECT_EQ(b->Sink, 1.0f);
            EXPECT_EQ(b->CellX, 0);
            EXPECT_EQ(b->CellY, 0);
        }
    }
    EXPECT_GT(standing, 100);
    EXPECT_GT(sunk, 100);
    // No two standing footprints overlap.
    for (size_t i = 0; i < town.Buildings.size(); ++i)
        for (size_t j = i + 1; j < town.Buildings.size(); ++j) {
            const Building* a = town.Buildings[i];
            const Building* b = town.Buildings[j];
            // Sunk markets share the corner cell and would overlap each other, so only pairs that
            // both stand are compared.
            if (a->Sink > 0.0f || b->Sink > 0.0f) continue;
            const bool overlap =
                std::abs(a->CellX - b->CellX) < 2 && std::abs(a->CellY - b->CellY) < 2;
            ASSERT_FALSE(overlap) << i << " " << j;
        }
}

TEST_F(Placement, UnplacedBuildingWithNoRoomSinksAtTheCorner) {
    UnderWater water;
    town.SetGround(&water);
    ASSERT_TRUE(town.PlaceBuildingAuto(BT_Market)) << "placed now, sited when drawn";
    Building* b = town.Buildings.back();
    EXPECT_EQ(b->CellX, UnplacedCell);
    // The search runs here and not at placement, so the order itself succeeds even though no cell
    // can take the building. PositionBuilding reports the failure through Sink, not through a
    // return value.
    town.PositionBuilding(b);
    EXPECT_EQ(b->CellX, 0);
    EXPECT_EQ(b->CellY, 0);
    EXPECT_EQ(b->Sink, 1.0f);
}

TEST_F(Placement, DemolishingAResourceBuildingFreesItsSite) {
    town.ResourceSites[1] = 1;
    ASSERT_TRUE(town.PlaceBuilding(1001, 10, 10, false));
    // The same query is asked twice with only the good's Availability changed between. The town's
    // single site is in use both times, so CanPlaceAt does not refuse for lack of a spare site.
    EXPECT_FALSE(town.CanPlaceAt(1001, 20, 20)); // the good is not usable in this mission
    GoodTypes()[1].Availability = 1;
    EXPECT_TRUE(town.CanPlaceAt(1001, 20, 20));
    EXPECT_EQ(town.SitesInUse[1], 1);
    town.DemolishBuilding(0);
    EXPECT_EQ(town.SitesInUse[1], 0);
    EXPECT_TRUE(town.Buildings.empty());
    // The same cells can be used again at once, since demolition released both the footprint and
    // the site.
    EXPECT_TRUE(town.PlaceBuilding(1001, 10, 10, false));
    // Indexes outside the list, below zero or past the end, are ignored and leave the remaining
    // building alone.
    town.DemolishBuilding(-1);
    town.DemolishBuilding(5);
    EXPECT_EQ(town.Buildings.size(), 1u);
}

TEST_F(Placement, RemovalClearsSelectionAndHover) {
    ASSERT_TRUE(town.PlaceBuilding(BT_Market, 10, 10, true));
    ASSERT_TRUE(town.PlaceBuilding(BT_Market, 20, 20, true));
    // Both pointers refer to a building that the town is about to remove, so removal has to clear
    // them or they would be left dangling. The test covers both ways of removal: demolition and
    // collapse.
    town.SelectedBuilding = town.Buildings[0];
    town.HoveredBuilding = town.Buildings[0];
    town.DemolishBuilding(0);
    EXPECT_EQ(town.SelectedBuilding, nullptr);
    EXPECT_EQ(town.HoveredBuilding, nullptr);
    town.SelectedBuilding = town.Buildings[0];
    town.Buildings[0]->Sink = 1.0f;
    EXPECT_TRUE(town.CollapseSunkBuilding());
    EXPECT_EQ(town.SelectedBuilding, nullptr);
    EXPECT_TRUE(town.Buildings.empty());
    // With nothing sunk, here with an empty list, the call returns false, so a caller can repeat
    // it until then.
    EXPECT_FALSE(town.CollapseSunkBuilding());
}

TEST_F(Placement, CollapseKeepsTheSiteCountsAndTakesOnlyTheFirstSunkBuilding) {
    town.ResourceSites[0] = 3;
    ASSERT_TRUE(town.PlaceBuilding(1000, 10, 10, true));
    ASSERT_TRUE(town.PlaceBuilding(1000, 20, 20, true));
    ASSERT_TRUE(town.PlaceBuilding(1000, 30, 30, true));
    // Both buildings have reached the collapse limit of 1. The one with the lower index goes first
    // and the other waits for a later call, so one call removes one building.
    town.Buildings[1]->Sink = 1.2f;
    town.Buildings[2]->Sink = 1.0f;
    const Building* last = town.Buildings[2];
    EXPECT_TRUE(town.CollapseSunkBuilding());
    // Three farms used three sites and one has collapsed, which leaves two: collapse releases the
    // site just as demolition does.
    EXPECT_EQ(town.SitesInUse[0], 2);
    ASSERT_EQ(town.Buildings.size(), 2u);
    EXPECT_EQ(town.Buildings[1], last);
    const auto* morale =
        static_cast<const HazardMorale*>(town.GetPopulation(PopCitizens)->GetHazard(HZ_Morale));
    EXPECT_FLOAT_EQ(morale->m_smoothed, 0.9f);
}

// The money side needs the game's players.
class PlacementWithGame : public testing::Test {
protected:
    PlacementWithGame() {
        game.CreatePlayers();
        // The game owns the town from the push_back on; the raw pointer is kept for the tests and
        // must not be deleted.
        town = new Town;
        town->Level = TownLevelCamp;
        game.towns.push_back(std::unique_ptr<Town>(town));
    }
    Tables tables;
    Game game;
    Town* town = nullptr;
};

TEST_F(PlacementWithGame, DemolitionRefundsTheOwnerOnly) {
    town->Owner = 0;
    ASSERT_TRUE(town->PlaceBuilding(BT_Market, 10, 10, true));
    // Damage is taken off the refund: the market's price of 600 less 100 gives 500.
    town->Buildings[0]->Damage = 100;
    const float before = game.players[0]->GetCash();
    town->DemolishBuilding(0);
    EXPECT_FLOAT_EQ(game.players[0]->GetCash(), before + 500); // 600 - 100

    // An Owner of -1 means nobody, and the same demolition then leaves the human's cash as it was.
    town->Owner = -1;
    ASSERT_TRUE(town->PlaceBuilding(BT_Market, 10, 10, true));
    const float again = game.players[0]->GetCash();
    town->DemolishBuilding(0);
    EXPECT_FLOAT_EQ(game.players[0]->GetCash(), again);
}

TEST_F(PlacementWithGame, QuickBuildChargesWhatTheCashCoversAndSitesLater) {
    town->Owner = 0;
    game.currentTown = 0;
    auto* human = static_cast<PlayerHuman*>(game.players[0]);
    // Enough for one market at 600 but not for a workshop afterwards: 1000 - 600 = 400. The
    // refused order must leave those 400 untouched.
    human->cash = 1000;
    EXPECT_TRUE(game.QuickBuild(BT_Market));
    EXPECT_FLOAT_EQ(human->cash, 400);
    EXPECT_FALSE(game.QuickBuild(BT_Workshop)); // 1000 > 400
    EXPECT_FLOAT_EQ(human->cash, 400);
    // The site is found when the town view first draws the building: a town with no room takes
    // the order and the money, and the building sinks where it cannot stand.
    UnderWater water;
    town->SetGround(&water);
    human->cash = 1000;
    EXPECT_TRUE(game.QuickBuild(BT_Market));
    EXPECT_FLOAT_EQ(human->cash, 400);
    ASSERT_EQ(town->Buildings.size(), 2u);
    Building* b = town->Buildings.back();
    EXPECT_EQ(b->CellX, UnplacedCell);
    town->PositionBuilding(b);
    EXPECT_EQ(b->Sink, 1.0f);
    // The town belongs to the fixture and outlives the local ground, so the pointer is cleared
    // before the ground goes out of scope.
    town->SetGround(nullptr);
}

TEST_F(PlacementWithGame, TownWithoutOwnerPostsNoMoney) {
    town->Owner = -1;
    const float before = game.players[0]->GetCash();
    // The call must do nothing when the owner is -1, because there is no player to index. The same
    // call is repeated below with owner 0 to show that the amount then arrives in full.
    town->Economy->PostToOwner(500, LedgerTertiary, "Tax");
    EXPECT_FLOAT_EQ(game.players[0]->GetCash(), before);
    town->Owner = 0;
    town->Economy->PostToOwner(500, LedgerTertiary, "Tax");
    EXPECT_FLOAT_EQ(game.players[0]->GetCash(), before + 500);
}

TEST_F(PlacementWithGame, LevelRequests) {
    town->Owner = 0;
    town->cell = -1;
    game.currentTown = 0;
    // Ample cash, so that the number of nobles is the only thing that can hold the request back.
    static_cast<PlayerHuman*>(game.players[0])->cash = 1e6f;
    town->GetPopulation(PopNobles)->count = 99;
    // Raised directly and not through a town hall, which is why the count of town halls is still 0
    // at the end.
    town->RaiseLevel(TownLevelTown);
    RequestLevel(game, town, TownLevelCity);
    EXPECT_EQ(town->Level, TownLevelTown);
    EXPECT_EQ(town->CountBuildingsOfType(BT_Palace), 0);
    // The limit is inclusive: 99 nobles are refused and 100 are enough. The granted request also
    // puts up the palace.
    town->GetPopulation(PopNobles)->count = 100;
    RequestLevel(game, town, TownLevelCity);
    EXPECT_EQ(town->Level, TownLevelCity);
    EXPECT_EQ(town->CountBuildingsOfType(BT_Palace), 1);
    RequestLevel(game, town, TownLevelTown); // already above
    EXPECT_EQ(town->CountBuildingsOfType(BT_TownHall), 0);
}

TEST_F(PlacementWithGame, BecomingATownRegrowsOnlyItsOwnSector) {
    CWorldMap* map = GetWorldMap();
    ASSERT_NE(map, nullptr);
    map->SetSize(6, 6);
    // Of the 36 cells, 0 to 17 form sector 3 and 18 to 35 form sector 4. Both towns, at cells 14
    // and 8, stand in sector 3.
    for (int i = 0; i < map->CellCount(); ++i) map->Cell(i).sector = i < 18 ? 3 : 4;
    town->cell = 14;
    town->RaiseLevel(TownLevelCity); // straight to City: the sector is left alone
    EXPECT_EQ(map->Cell(0).sector, 3);

    Town* other = new Town;
    game.towns.push_back(std::unique_ptr<Town>(other));
    other->cell = 8;
    // The camp step comes first because the sector is regrown on the change from camp to town, the
    // step that the first town skipped.
    other->RaiseLevel(TownLevelCamp);
    other->RaiseLevel(TownLevelTown);
    for (int i = 0; i < map->CellCount(); ++i) {
        // The town's own cell keeps its sector, the other 17 cells of sector 3 become 255,
        // including cell 14 where the first town stands, and sector 4 is untouched.
        const int expected = i == 8 ? 3 : (i < 18 ? 255 : 4);
        EXPECT_EQ(map->Cell(i).sector, expected) << i;
    }
}

} // namespace
