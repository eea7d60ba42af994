// Missions 11 and 9 played from the chapter start to victory on the game's own tables by a
// scripted player: camps ordered on the map, buildings and entertainments through the commands a
// player clicks, rates set on the town panel, loans from the town hall's offer, and days passing.
// Each run saves and loads in the middle and checks that the loaded game is the one that was saved.
// No goal state is ever set.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/random.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/hazard.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "economy/town_events.h"
#include "missions/goal_list.h"
#include "missions/levels_middle.h"
#include "missions/playthrough_moves.h"
#include "missions/scripted_player.h"
#include "missions/tech_type.h"
#include "pack/pack_fixture.h"
#include "world/game_stats.h"
#include "world/player.h"

namespace {

using missiontest::SaveAndLoadChangesNothing;
using missiontest::ScriptedPlayer;
using missiontest::Settle;

constexpr int kFarmForFood = 1000; // the food good made by its resource building
// Upgrade nodes: the plans of the watchhouse and the surgery; banking's kinder interest.
constexpr int kWatchhousePlans = 68;
constexpr int kSurgeryPlans = 71;
// The mansion's dinner among the entertainments.
constexpr int kDinner = 9;

// The town's figures for a failure message: year, cash, head count by class over housing, and
// the Morale ratio of citizens and nobles and the town's Popularity.
std::string Figures(const ScriptedPlayer& p, const Town* t) {
    if (!t) return "no town";
    char line[256];
    std::snprintf(line, sizeof line,
                  "year %d cash %.0f citizens %.0f/%.0f nobles %.0f/%.0f visitors %.0f morale "
                  "%.2f/%.2f popularity %.2f",
                  p.Year(), p.Human().GetCash(), t->GetPopulation(PopCitizens)->count,
                  t->GetPopulation(PopCitizens)->housing, t->GetPopulation(PopNobles)->count,
                  t->GetPopulation(PopNobles)->housing, t->GetPopulation(PopVisitors)->count,
                  t->GetPopulation(PopCitizens)->GetHazard(HZ_Morale)->Ratio(),
                  t->GetPopulation(PopNobles)->GetHazard(HZ_Morale)->Ratio(),
                  t->GetHazard(HZ_Popularity)->Ratio());
    return line;
}

// The free cell next to a food site nearest to `near`; -1 when none.
int FoodSiteNear(ScriptedPlayer& p, int near) {
    int best = -1;
    float bestD = 1e9f;
    const WorldPos c = CellId::Centre(near);
    for (int cell = 0; cell < p.Map().CellCount(); ++cell) {
        if (p.Map().Cell(cell).resource != GoodFood) continue;
        const HexXY xy = p.Map().IndexToXY(cell);
        for (int d = 0; d < 6; ++d) {
            const int n = p.Map().Neighbour(xy.x, xy.y, d);
            if (n < 0 || !p.Map().CanFoundTown(n, HUMAN_PLAYER)) continue;
            const WorldPos q = CellId::Centre(n);
            const float dd = (q.x - c.x) * (q.x - c.x) + (q.y - c.y) * (q.y - c.y);
            if (dd < bestD) best = n, bestD = dd;
        }
    }
    return best;
}

int CountComplete(const Town& t, int type) {
    int n = 0;
    for (const Building* b : t.Buildings) n += b->Type == type && b->IsComplete();
    return n;
}

int UnderConstruction(const Town& t) {
    int n = 0;
    for (const Building* b : t.Buildings) n += !b->IsComplete();
    return n;
}

// An entertainment staged from the panel of a finished building that hosts it, when it is
// available and affordable (the panel offers its link only then).
bool Stage(ScriptedPlayer& p, Town& t, int kind, int host) {
    if (CountComplete(t, host) == 0 || !t.Events->Event(kind).IsAvailable()) return false;
    p.EnterTown(t.cell);
    p.Command(CMD_TOWN_EVENT, kind);
    return !t.Events->Event(kind).IsAvailable();
}

// The quick-build command when the cash covers the price and a reserve for the months ahead.
bool BuildWithReserve(ScriptedPlayer& p, int item, float reserve) {
    const BuildingType* row =
        GetBuildingType(item >= 1000 ? ResourceBuildingForGood(item - 1000) : item);
    return row && p.Human().GetCash() >= row->Cost + reserve && p.Build(item);
}

// The loan the town hall offers, taken while the cash runs low.
void BorrowWhenLow(ScriptedPlayer& p, float below) {
    auto& human = static_cast<PlayerHuman&>(p.Human());
    if (human.cash < below && human.LoanOffer() > 0) p.Command(CMD_LOAN_CHANGE, human.LoanOffer());
}

// A camp by food land: tents, wells and a scout hut until the scouts find the food site, then
// farms, and the camp raised to a town.
Town* FoundFarmTown(ScriptedPlayer& p, int cell) {
    Town* t = Settle(p, cell);
    if (!t) return nullptr;
    for (int b : std::initializer_list<int>{BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Well,
                                            BT_Well, BT_ScoutHut})
        p.Build(b);
    for (int d = 0; d < 720 && t->ResourceSites[GoodFood] == 0; d += 10) p.PlayDays(10);
    if (t->ResourceSites[GoodFood] == 0) return nullptr;
    p.EnterTown(cell);
    for (int i = 0; i < 3; ++i) p.Build(kFarmForFood);
    p.RaiseTown(cell, TownLevelTown);
    return t->Level == TownLevelTown ? t : nullptr;
}

// Taxes to the top and wages down to 60 %: the citizens' pay comes back as taxes and services.
void SetRates(ScriptedPlayer& p, const Town& t) {
    p.EnterTown(t.cell);
    for (int i = 0; i < 6; ++i) p.Command(CMD_TAX_UP);
    for (int i = 0; i < 8; ++i) p.Command(CMD_WAGE_DOWN);
}

// Wells, farms, builders, shrines, surgeries and watchhouses as the town grows.
void KeepServices(ScriptedPlayer& p, Town& t, float reserve) {
    const int R = t.ResidentCount();
    auto keep = [&](int type, int item, int wanted) {
        if (t.CountBuildingsOfType(type) < wanted) BuildWithReserve(p, item, reserve);
    };
    keep(BT_Well, BT_Well, 2 + R / 250);
    keep(BT_Farm, kFarmForFood, 3 + R / 300);
    keep(BT_BuildingYard, BT_BuildingYard, 1 + R / 400);
    keep(BT_Shrine, BT_Shrine, 3 + R / 150);
    keep(BT_Surgery, BT_Surgery, R / 300);
    keep(BT_GuardPost, BT_GuardPost, 1 + R / 300);
}

// Mission 11: a farm town grows on houses and draws visitors to two inns; a mansion hosts a dinner
// each time it may, which lifts the morale of every class far enough that citizens and nobles keep
// coming; mansions follow the nobles up to ten, houses the citizens up to the six hundred that
// sixty nobles need beside them. The town hall's loans pay for it.
void PlayNobleBlood(ScriptedPlayer& p) {
    const int site = FoodSiteNear(p, p.Map().CellCount() / 2);
    ASSERT_GE(site, 0);
    Town* t = FoundFarmTown(p, site);
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 4; ++i) p.BuyTech(TN_Banking);
    EXPECT_TRUE(p.BuyTech(kSurgeryPlans));
    EXPECT_TRUE(p.BuyTech(kWatchhousePlans));
    SetRates(p, *t);
    for (int b : std::initializer_list<int>{BT_Mansion, BT_BuildingYard, BT_Shrine, BT_Inn,
                                            BT_Shrine, BT_Shrine})
        EXPECT_TRUE(p.Build(b)) << b;
    for (int i = 0; i < 8; ++i) p.Build(BT_House);
    constexpr float kReserve = 4000.0f; // a dinner and a month's wages stay in the treasury
    for (int month = 0; month < 120 && !p.Won() && !p.Lost(); ++month) {
        p.PlayDays(30);
        if (month == 12) SaveAndLoadChangesNothing(p);
        t = p.TownAt(site); // a load builds the towns anew
        ASSERT_NE(t, nullptr);
        const Population& citizens = *t->GetPopulation(PopCitizens);
        const Population& nobles = *t->GetPopulation(PopNobles);
        Stage(p, *t, kDinner, BT_Mansion);
        BorrowWhenLow(p, 60000.0f);
        p.EnterTown(site);
        if (nobles.count + 2 >= nobles.housing && t->CountBuildingsOfType(BT_Mansion) < 10 &&
            nobles.housing < citizens.count / 10 + 3 && UnderConstruction(*t) < 6)
            BuildWithReserve(p, BT_Mansion, kReserve);
        for (int k = 0; k < 4 && citizens.count + 12 >= citizens.housing &&
                        t->CountBuildingsOfType(BT_House) < 51 && UnderConstruction(*t) < 6;
             ++k)
            BuildWithReserve(p, BT_House, kReserve);
        KeepServices(p, *t, kReserve);
        if (t->CountBuildingsOfType(BT_Inn) < 1 + t->ResidentCount() / 300)
            BuildWithReserve(p, BT_Inn, kReserve);
    }
    EXPECT_TRUE(p.Done(0)) << p.GoalLine(0);
    EXPECT_TRUE(p.Done(1)) << "the mansion";
    EXPECT_TRUE(p.Done(2)) << p.GoalLine(2) << "; " << Figures(p, p.TownAt(site));
    EXPECT_EQ(p.CountGroups("Nobles expect a luxurious"), 1);
    EXPECT_EQ(p.CountGroups("The Nobles are happy to live in your towns"), 1);
}

// The layout files and the building models come from the built pack, as in the game.
class MiddlePlay911 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pack.Open()); }
    BuiltPackSelection pack;
};

TEST_F(MiddlePlay911, NobleBloodWonWithDinnersAndSixtyNobles) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(11));
    PlayNobleBlood(p);
    EXPECT_TRUE(p.Won());
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!\n\n"));
    EXPECT_TRUE(p.Done(6)) << "the bonus, won by 1778, in " << p.Year();
}

// Entertainments of the popularity rounds: the watchhouse's public execution (recreation, security
// and morale every 56 days) and the town hall's feast.
constexpr int kExecution = 2;
constexpr int kFeast = 3;

// One town's monthly round while popularity is the goal. Popularity follows the town's morale,
// at full strength only once the player's towns hold 2,000 residents (half strength with none), so
// both are raised together: taxes down to 10 % and full wages, so that the citizens can pay for
// food, luxuries and services (at 60 % wages and 50 % taxes they bought food and little else);
// a builders' yard for every 150 residents first, since a fire or a collapse costs the wealth the
// bank's next loan asks for; houses ahead of the citizens; wells, farms, a farm or lodge on each
// luxury site of the land, a watchhouse and surgery as the town grows, a shrine for every forty
// residents (their relics and faith lift morale); a public execution and a feast whenever they may
// be staged again.
void GovernForPopularity(ScriptedPlayer& p, Town& t) {
    p.EnterTown(t.cell);
    while (t.Economy->taxRate > 10) p.Command(CMD_TAX_DOWN);
    while (t.Economy->wageRate < 100) p.Command(CMD_WAGE_UP);
    Stage(p, t, kExecution, BT_GuardPost);
    Stage(p, t, kFeast, BT_TownHall);
    BorrowWhenLow(p, 20000.0f);
    p.EnterTown(t.cell);
    constexpr float kReserve = 3000.0f;
    const int R = t.ResidentCount();
    auto keep = [&](int type, int item, int wanted) {
        if (t.CountBuildingsOfType(type) < wanted && UnderConstruction(t) < 6)
            BuildWithReserve(p, item, kReserve);
    };
    keep(BT_BuildingYard, BT_BuildingYard, 1 + R / 150);
    const Population& citizens = *t.GetPopulation(PopCitizens);
    for (int k = 0; k < 3 && citizens.count + 12 >= citizens.housing && UnderConstruction(t) < 6;
         ++k)
        BuildWithReserve(p, BT_House, kReserve);
    keep(BT_Well, BT_Well, 2 + R / 250);
    keep(BT_Farm, kFarmForFood, 3 + R / 120);
    for (int g : {14, 6, 12, 13, 9, 10, 11, 15, 5})
        if (t.ResourceSites[size_t(g)] > 0 && t.SitesInUse[size_t(g)] < 1)
            BuildWithReserve(p, BuildKeyResource + g, kReserve);
    keep(BT_GuardPost, BT_GuardPost, 1 + R / 300);
    keep(BT_Surgery, BT_Surgery, 1 + R / 250);
    keep(BT_Shrine, BT_Shrine, 3 + R / 40);
    keep(BT_Warehouse, BT_Warehouse, 1 + R / 500);
    constexpr int kTea = 14, kTeaHouse = 6;
    if (t.Market->Stock(kTea) > 2.0f) keep(kTeaHouse, kTeaHouse, 1 + R / 300);
}

// Mission 9, the pilgrim trail: the camp ordered on the holy site first; a farm town by the
// western supply point with two inns, shrines and a monastery of its own, the upgrades of faith
// and pilgrimage bought; the holy camp raised to a town with its monastery; the farm town's two
// caravans sent one to each supply point; a second inn town beside the first, since one town's
// appeal never quite draws 500 visitors. Then both farm towns grow under the popularity round
// until the player's popularity reaches 180 %.
void PlayPilgrimTrail(ScriptedPlayer& p) {
    const auto* mission = static_cast<const SLevelEnlightenment*>(CurrentScenario);
    const int holy = mission->site;
    ASSERT_GE(holy, 0);
    const std::vector<int> supply = SLevelEnlightenment::SupplyPointCells();
    ASSERT_EQ(supply.size(), 2u);
    ASSERT_TRUE(p.FoundCamp(holy));
    EXPECT_TRUE(p.Done(2)) << "the camp is ordered on the marked site";
    const int a = FoodSiteNear(p, supply[0]);
    Town* t = FoundFarmTown(p, a);
    ASSERT_NE(t, nullptr);
    // Sacred relics, chapel and faith, temperance, surgery and watchhouse plans, pilgrim roads.
    for (int node : {18,
                     18,
                     18,
                     18,
                     63,
                     29,
                     29,
                     29,
                     29,
                     16,
                     16,
                     16,
                     16,
                     kSurgeryPlans,
                     kWatchhousePlans,
                     17,
                     17,
                     17,
                     17,
                     int(TN_Banking)})
        p.BuyTech(node);
    SetRates(p, *t);
    p.EnterTown(a);
    for (int b :
         std::initializer_list<int>{BT_Inn, BT_Monastery, BT_BuildingYard, BT_Shrine, BT_Shrine,
                                    BT_Shrine, BT_Inn, BT_TradePost, BT_TradePost})
        EXPECT_TRUE(p.Build(b)) << b;
    for (int i = 0; i < 8; ++i) p.Build(BT_House);
    EXPECT_TRUE(p.Done(0)) << "the inn";

    for (int d = 0; d < 360 && p.TownAt(holy) && p.TownAt(holy)->Level == TownLevelSite; d += 10)
        p.PlayDays(10);
    ASSERT_TRUE(p.TownAt(holy) && p.TownAt(holy)->Level == TownLevelCamp) << "the settlers arrived";
    EXPECT_TRUE(p.Open(3));
    EXPECT_EQ(p.GoalLine(3), "Build a Monastery in " + p.TownAt(holy)->Name + ".");
    SaveAndLoadChangesNothing(p);
    p.RaiseTown(holy, TownLevelTown);
    p.EnterTown(holy);
    EXPECT_TRUE(p.Build(BT_Monastery));
    p.PlayDays(1);
    EXPECT_TRUE(p.Done(3)) << p.GoalLine(3);
    EXPECT_TRUE(p.Open(4));

    std::vector<Unit*> caravans;
    for (int d = 0; d < 240 && caravans.size() < 2; d += 10) {
        p.PlayDays(10);
        caravans.clear();
        for (Unit* u : p.game->units)
            if (u->owner == HUMAN_PLAYER && u->kind == UNIT_CARAVAN) caravans.push_back(u);
    }
    ASSERT_EQ(caravans.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // Another unit may stand on the caravan's spot and take the click: a day later it has moved.
        for (int tries = 0; tries < 10 && !p.SelectUnit(caravans[i]); ++tries) p.PlayDays(1);
        ASSERT_EQ(p.game->selectedUnit, caravans[i]);
        p.Command(CMD_ORDER_CARAVAN_ROUTE);
        p.PointAt(supply[i]);
        p.game->OnMapClick(1);
        p.PlayDays(1);
        EXPECT_EQ(p.Done(4), i == 1) << "linked once both supply points are reached";
    }
    EXPECT_TRUE(p.Open(5)) << "the popularity goal follows the link";

    BorrowWhenLow(p, 60000.0f);
    const int c = FoodSiteNear(p, a);
    Town* second = FoundFarmTown(p, c);
    ASSERT_NE(second, nullptr);
    SetRates(p, *second);
    BorrowWhenLow(p, 60000.0f);
    p.EnterTown(c);
    // Two inns here as well: rooms to spare over the 500 visitors.
    for (int b : std::initializer_list<int>{BT_Inn, BT_Inn, BT_Shrine, BT_Shrine, BT_Shrine,
                                            BT_House, BT_House, BT_House})
        EXPECT_TRUE(p.Build(b)) << b;
    // The towns are governed while the visitors come: their appeal grows with their morale.
    for (int month = 0; month < 36 && !p.Done(1); ++month) {
        for (int cell : {a, c})
            if (Town* town = p.TownAt(cell)) GovernForPopularity(p, *town);
        p.PlayDays(30);
    }
    EXPECT_TRUE(p.Done(1)) << p.GoalLine(1);

    for (int month = 0; month < 60 && !p.Won() && !p.Lost(); ++month) {
        for (int cell : {a, c})
            if (Town* town = p.TownAt(cell)) GovernForPopularity(p, *town);
        p.PlayDays(30);
        if (month == 6) SaveAndLoadChangesNothing(p);
    }
    EXPECT_TRUE(p.Done(5)) << p.GoalLine(5) << "; " << Figures(p, p.TownAt(a)) << "; "
                           << Figures(p, p.TownAt(c));
}

// On the three playthrough clock seeds; the plan also won on twenty others (the visitors once
// stopped at 480 of 500 on some while the towns waited ungoverned for them).
class PilgrimTrailPlay : public MiddlePlay911, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(PilgrimTrailPlay, WonWithTwoTownsAtFullWagesAndLowTaxes) {
    FixClockSeed(GetParam());
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(9));
    PlayPilgrimTrail(p);
    EXPECT_TRUE(p.Won());
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!\n\nCongratulations Governor"));
}

INSTANTIATE_TEST_SUITE_P(Seeds, PilgrimTrailPlay,
                         ::testing::ValuesIn(missiontest::kPlaythroughSeeds));

} // namespace
