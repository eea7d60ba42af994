#pragma once
// The shared plans of the middle campaign's missions (campaign_plans.h has the early ones and the
// rest): each played from the chapter command on the shipped tables, with days passing as whole
// frames. A plan checks as it goes what its playthrough test asks of it on the way (a save and
// load in the middle changes nothing); the test checks the victory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/hazard.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/goods.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "economy/town_events.h"
#include "missions/goal_list.h"
#include "missions/levels_middle.h"
#include "missions/conquest_moves.h"
#include "missions/playthrough_moves.h"
#include "missions/world_digest.h"
#include "missions/scripted_player.h"
#include "missions/tech_type.h"
#include "world/diplomacy.h"
#include "world/game_stats.h"
#include "world/sector.h"
#include "world/unit.h"

namespace missiontest {

// --- missions 9 and 11: towns governed for their people's favour

namespace townlife {

inline constexpr int kFarmForFood = 1000; // the food good made by its resource building
// Upgrade nodes: the plans of the watchhouse and the surgery; banking's kinder interest.
inline constexpr int kWatchhousePlans = 68;
inline constexpr int kSurgeryPlans = 71;
// The mansion's dinner among the entertainments.
inline constexpr int kDinner = 9;

// The town's figures for a failure message: year, cash, head count by class over housing, and
// the Morale ratio of citizens and nobles and the town's Popularity.
inline std::string Figures(const ScriptedPlayer& p, const Town* t) {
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
inline int FoodSiteNear(ScriptedPlayer& p, int near) {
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

inline int CountComplete(const Town& t, int type) {
    int n = 0;
    for (const Building* b : t.Buildings) n += b->Type == type && b->IsComplete();
    return n;
}

inline int UnderConstruction(const Town& t) {
    int n = 0;
    for (const Building* b : t.Buildings) n += !b->IsComplete();
    return n;
}

// An entertainment staged from the panel of a finished building that hosts it, when it is
// available and affordable (the panel offers its link only then).
inline bool Stage(ScriptedPlayer& p, Town& t, int kind, int host) {
    if (CountComplete(t, host) == 0 || !t.Events->Event(kind).IsAvailable()) return false;
    p.EnterTown(t.cell);
    p.Command(CMD_TOWN_EVENT, kind);
    return !t.Events->Event(kind).IsAvailable();
}

// The quick-build command when the cash covers the price and a reserve for the months ahead.
inline bool BuildWithReserve(ScriptedPlayer& p, int item, float reserve) {
    const BuildingType* row =
        GetBuildingType(item >= 1000 ? ResourceBuildingForGood(item - 1000) : item);
    return row && p.Human().GetCash() >= row->Cost + reserve && p.Build(item);
}

// The loan the town hall offers, taken while the cash runs low.
inline void BorrowWhenLow(ScriptedPlayer& p, float below) {
    auto& human = static_cast<PlayerHuman&>(p.Human());
    if (human.cash < below && human.LoanOffer() > 0) p.Command(CMD_LOAN_CHANGE, human.LoanOffer());
}

// A camp by food land: tents, wells and a scout hut until the scouts find the food site, then
// farms, and the camp raised to a town.
inline Town* FoundFarmTown(ScriptedPlayer& p, int cell) {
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
inline void SetRates(ScriptedPlayer& p, const Town& t) {
    p.EnterTown(t.cell);
    for (int i = 0; i < 6; ++i) p.Command(CMD_TAX_UP);
    for (int i = 0; i < 8; ++i) p.Command(CMD_WAGE_DOWN);
}

// Wells, farms, builders, shrines, surgeries and watchhouses as the town grows.
inline void KeepServices(ScriptedPlayer& p, Town& t, float reserve) {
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
inline void PlayNobleBlood(ScriptedPlayer& p) {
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

// Entertainments of the popularity rounds: the watchhouse's public execution (recreation, security
// and morale every 56 days) and the town hall's feast.
inline constexpr int kExecution = 2;
inline constexpr int kFeast = 3;

// One town's monthly round while popularity is the goal. Popularity follows the town's morale,
// at full strength only once the player's towns hold 2,000 residents (half strength with none), so
// both are raised together: taxes down to 10 % and full wages, so that the citizens can pay for
// food, luxuries and services (at 60 % wages and 50 % taxes they bought food and little else);
// a builders' yard for every 150 residents first, since a fire or a collapse costs the wealth the
// bank's next loan asks for; houses ahead of the citizens; wells, farms, a farm or lodge on each
// luxury site of the land, a watchhouse and surgery as the town grows, a shrine for every forty
// residents (their relics and faith lift morale); a public execution and a feast whenever they may
// be staged again.
inline void GovernForPopularity(ScriptedPlayer& p, Town& t) {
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
inline void PlayPilgrimTrail(ScriptedPlayer& p) {
    const auto* mission = static_cast<const SLevelEnlightenment*>(GetCurrentScenario());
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

} // namespace townlife

// --- mission 10: the rival stirred to war

// Mission 10, the war ending, on the shipped $100,000 and the $150,000 the bank lends on it. The
// envoy stirs the cheapest of the rival's three towns into revolt on the first day, while the
// towns are young ($80,000; within a year their price climbs past $100,000 and the chief town's
// past $150,000): a revolt is war. The revolted town gets a well, houses and three barracks; its
// patrols attack the rival's least defended town, one town after the other, until none is left,
// and a faction at war without towns is beaten at its next monthly council.
struct ThievesOutcome {
    std::string beforeSave; // the snapshot just before saving
    std::string afterLoad;  // and just after loading
    std::string end;        // at victory
    std::string goals;      // the mission's state and every goal's, at victory
    int year = 0;
    std::vector<std::vector<std::string>> months; // the world's digest at the end of each month
};

// The rival town with the weakest defence: marked for attack, every other mark taken off.
inline void TargetWeakestRivalTown(ScriptedPlayer& p) {
    const Town* weakest = nullptr;
    for (const Town* t : p.game->towns)
        if (t->Owner == 2 &&
            (!weakest || SectorDefenceAt(t->cell) < SectorDefenceAt(weakest->cell)))
            weakest = t;
    for (const Town* t : p.game->towns) {
        const bool marked = t->targetMarks[HUMAN_PLAYER] != TARGET_NONE;
        if (t->Owner != 2 || marked == (t == weakest)) continue;
        p.ClickCell(t->cell);
        p.hud->HidePopupMenu();
        p.Command(CMD_TARGET_TOWN, t == weakest ? 0 : 1); // "Attack Town" / "Stop Targeting"
    }
}

inline ThievesOutcome PlayThieves(ScriptedPlayer& p, bool saveAndLoad) {
    ThievesOutcome out;
    EXPECT_TRUE(p.Start(10));
    EXPECT_EQ(int(p.game->GetHuman()->cash), 100000) << "the shipped purse";
    EXPECT_EQ(TownsOf(p, 2).size(), 3u) << "the layout's towns";
    EXPECT_EQ(BorrowAll(p), 150000);

    // The cheapest town first; a crushed revolt is paid for and tried again.
    int base = -1;
    for (int act = 0; act < 2 && base < 0; ++act) {
        while (p.game->diplomacy.cooldown > 0) p.PlayDays(1);
        int cheapest = -1;
        for (int cell : TownsOf(p, 2))
            if (cheapest < 0 || RevoltPrice(p.TownAt(cell)) < RevoltPrice(p.TownAt(cheapest)))
                cheapest = cell;
        if (InciteRevolt(p, cheapest).find("The Revolt is a Success!") != std::string::npos)
            base = cheapest;
    }
    if (base < 0) {
        ADD_FAILURE() << "no revolt succeeded";
        return out;
    }
    EXPECT_EQ(GetPlayer(2)->relations[HUMAN_PLAYER], RELATION_WAR) << "a revolt is war";
    p.EnterTown(base);
    EXPECT_TRUE(BuildAll(
        p, {BT_Well, BT_House, BT_House, BT_House, BT_House, BT_Baracks, BT_Baracks, BT_Baracks}));
    EXPECT_TRUE(p.BuyTech(2)) << "drill";

    bool saved = false;
    for (int month = 0; month < 150 && !p.Won(); ++month) {
        TargetWeakestRivalTown(p);
        p.PlayDays(30);
        out.months.push_back(WorldDigest(*p.game));
        if (saveAndLoad && !saved && TownsOf(p, 2).size() <= 1) {
            out.beforeSave = OutcomeSnapshot(p);
            EXPECT_TRUE(p.SaveAndLoad());
            out.afterLoad = OutcomeSnapshot(p);
            saved = true;
        }
    }
    EXPECT_EQ(saved, saveAndLoad) << "saved half way, with one rival town left";
    EXPECT_TRUE(p.Won());
    EXPECT_TRUE(p.Done(3)) << "the rival is beaten";
    EXPECT_EQ(p.CountGroups("Brutal work Governor"), 1);
    out.end = OutcomeSnapshot(p);
    out.goals = std::to_string(p.game->missionState);
    for (const Goal* g : GetGoalList()->goals)
        out.goals += " " + std::to_string(g->id) + ":" + std::to_string(g->state);
    out.year = p.Year();
    return out;
}

// --- missions 12 and 13

// The known supply point nearest to the cell; -1 when none is known.
inline int NearestKnownSupplyPoint(ScriptedPlayer& p, int cell) {
    const WorldPos c = p.Map().CellCentre(cell);
    int best = -1;
    float bestD = 0.0f;
    for (int sp : p.KnownSupplyPoints()) {
        const WorldPos s = p.Map().CellCentre(sp);
        const float d = (s.x - c.x) * (s.x - c.x) + (s.y - c.y) * (s.y - c.y);
        if (best < 0 || d < bestD) best = sp, bestD = d;
    }
    return best;
}

// Mission 12 on its shipped purse. "Exploit the natural resources in this region": by the
// supply point on the east coast the land holds gold, silk, furs and opium within a camp's reach. A
// camp there, scouts that survey the sites, the plans of the lodge and of silk, then a mine,
// lodge or farm on every site, tents for the hands, storage, and trade posts whose caravans (ten
// camels each) run the short road to the supply point one after another. Each good sells there
// on its own market, so four goods keep the prices up: the camp earns about $60,000 a year.
// The raiders come from the bases in the middle and west of the land and go for the nearest
// town, so a second camp by the gold in the middle, with armories, is where the waves break and
// the bounties are paid, until a hundred raiders are beaten and the waves stop.
inline constexpr int kEastSupplyPoint = 1496;

// The human's caravans from the site not yet in `routed` that stand at home, each sent to the
// market with ten camels more.
inline void RouteNewCaravans(ScriptedPlayer& p, int site, int market,
                             std::vector<const Unit*>& routed) {
    for (Unit* caravan : p.CaravansFrom(site)) {
        if (std::find(routed.begin(), routed.end(), caravan) != routed.end()) continue;
        if (!caravan->AtHome() || !p.RouteCaravan(caravan, market)) continue;
        routed.push_back(caravan);
        p.Command(CMD_CAMELS_MORE);
    }
}

inline void PlayRaiderWinters(ScriptedPlayer& p) {
    ASSERT_TRUE(p.Start(12));
    EXPECT_EQ(int(p.Human().GetCash()), 150000) << "the shipped purse";
    const auto knows = [&](int cell) {
        const std::vector<int> known = p.KnownSupplyPoints();
        return std::find(known.begin(), known.end(), cell) != known.end();
    };
    EXPECT_FALSE(knows(kEastSupplyPoint));

    // Two camps ordered at once, their settlers setting out from the known supply points: in
    // the east two cells from the supply point, in the middle by the gold.
    const int east = p.NearestCampSite(kEastSupplyPoint + 2 * 79 - 1);
    const int middle = CampSiteNextTo(p, GoodGold);
    ASSERT_TRUE(p.FoundCamp(middle));
    ASSERT_TRUE(p.FoundCamp(east));
    const auto made = [&](int cell) { return p.TownAt(cell)->Level > TownLevelSite; };
    for (int d = 0; d < 720 && !(made(east) && made(middle)); d += 5) p.PlayDays(5);
    ASSERT_TRUE(made(east) && made(middle));
    p.EnterTown(middle);
    EXPECT_TRUE(BuildAll(
        p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Well, BT_Armory, BT_Armory, BT_Armory}));
    Town* town = p.EnterTown(east);
    ASSERT_NE(town, nullptr);
    EXPECT_TRUE(knows(kEastSupplyPoint)) << "the camp's land reaches the supply point";
    EXPECT_TRUE(BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Well, BT_ScoutHut}));
    const auto surveyed = [&] {
        return town->ResourceSites[GoodGold] >= 6 && town->ResourceSites[GoodSilk] >= 3 &&
               town->ResourceSites[GoodFurs] >= 3 && town->ResourceSites[GoodOpium] >= 2;
    };
    for (int d = 0; d < 720 && !surveyed(); d += 10) p.PlayDays(10);
    ASSERT_TRUE(surveyed()) << "the scouts surveyed the sites around the camp";
    // The plans: the lodge, silk, management and the mine's first upgrade.
    for (int node : {GetBuildingType(BT_ResOffice)->UnlockNode, 79, 12, 35})
        EXPECT_TRUE(p.BuyTech(node)) << node;
    p.EnterTown(east);
    std::vector<int> plan;
    for (int good : {GoodGold, GoodSilk, GoodFurs, GoodOpium})
        plan.insert(plan.end(), size_t(town->ResourceSites[size_t(good)]), BuildKeyResource + good);
    plan.insert(plan.end(), 21, BT_Tent);
    plan.insert(plan.end(), 4, BT_Warehouse);
    plan.insert(plan.end(), 3, BT_Armory);
    EXPECT_TRUE(BuildAll(p, plan));
    // Trade posts one at a time, so that their caravans reach the supply point in turn.
    std::vector<const Unit*> routed;
    for (int i = 0; i < 4; ++i) {
        p.EnterTown(east);
        EXPECT_TRUE(p.Build(BT_TradePost));
        p.PlayDays(12);
        RouteNewCaravans(p, east, kEastSupplyPoint, routed);
    }

    bool saved = false, fortified = false;
    for (int y = 0; y < 40 && !p.Won() && p.TownAt(east); ++y) {
        for (int q = 0; q < 4; ++q) {
            p.PlayDays(90);
            RouteNewCaravans(p, east, kEastSupplyPoint, routed);
        }
        // Before the first wave: more hands and armories for the camp among the raiders' bases.
        if (!fortified && YearsPassed() >= 7) {
            ASSERT_NE(p.EnterTown(middle), nullptr);
            EXPECT_TRUE(
                BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Armory, BT_Armory, BT_Armory}));
            fortified = true;
        }
        if (!saved && p.Done(0)) {
            SaveAndLoadChangesNothing(p);
            saved = true;
            routed.clear(); // the loaded caravans are new objects, all of them routed
            for (Unit* caravan : p.CaravansFrom(east)) routed.push_back(caravan);
        }
    }
    EXPECT_TRUE(saved);
}

// Mission 13: the marker shows gemstones in the far north, but the mountains hold a second field
// nearer the supply points; a camp by it, scouts that find the stones, then mines, storage and
// trade posts whose caravans (with camels added for the long mountain road) carry the stones to
// the nearest supply point, year after year, until 1,600 of them are sold.
inline void PlayGemChain(ScriptedPlayer& p) {
    constexpr int kGemMine = BuildKeyResource + GoodGemstones;
    ASSERT_TRUE(p.Start(13));
    ASSERT_EQ(p.game->markers.size(), 1u);
    const int marked = p.game->markers[0].cell;
    EXPECT_EQ(p.Map().Cell(marked).resource, GoodGemstones) << "the marker shows the gemstones";
    const int site = CampSiteNextTo(p, GoodGemstones); // the southern field comes first on the map
    ASSERT_GE(site, 0);
    Town* town = Settle(p, site);
    ASSERT_NE(town, nullptr);
    EXPECT_TRUE(BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Well, BT_ScoutHut}));
    for (int d = 0; d < 720 && !p.Done(0); d += 10) p.PlayDays(10);
    ASSERT_TRUE(p.Done(0)) << "the scouts found the gemstones";
    EXPECT_GT(town->ResourceSites[GoodGemstones], 0);
    EXPECT_TRUE(p.Open(1)) << p.GoalLine(1);
    EXPECT_EQ(p.game->markers[0].flag, 0) << "the marker is taken off";

    // Mines on the site, houses for the miners, storage, guards, and four trade posts.
    p.EnterTown(site);
    EXPECT_TRUE(BuildAll(
        p, {kGemMine,     kGemMine,     kGemMine,     kGemMine,     kGemMine,     kGemMine,
            kGemMine,     kGemMine,     BT_Tent,      BT_Tent,      BT_Tent,      BT_Tent,
            BT_Tent,      BT_Tent,      BT_Tent,      BT_Tent,      BT_Tent,      BT_Tent,
            BT_Tent,      BT_Tent,      BT_Tent,      BT_Tent,      BT_Tent,      BT_Tent,
            BT_TradePost, BT_TradePost, BT_TradePost, BT_TradePost, BT_TradePost, BT_TradePost,
            BT_Warehouse, BT_Warehouse, BT_Armory,    BT_Armory}));
    for (int d = 0; d < 180 && p.CaravansFrom(site).size() < 6; d += 10) p.PlayDays(10);
    ASSERT_EQ(p.CaravansFrom(site).size(), 6u);
    const int market = NearestKnownSupplyPoint(p, site);
    ASSERT_GE(market, 0);
    for (Unit* caravan : p.CaravansFrom(site)) {
        EXPECT_TRUE(p.RouteCaravan(caravan, market));
        for (int i = 0; i < 3; ++i) p.Command(CMD_CAMELS_MORE);
    }

    bool saved = false;
    for (int y = 0; y < 60 && !p.Won(); ++y) {
        p.PlayDays(360);
        if (!saved && GetGameStats().Get(STAT_EXPORTED + GoodGemstones) > 800.0f) {
            SaveAndLoadChangesNothing(p);
            saved = true;
        }
    }
    EXPECT_TRUE(saved) << "half the stones sold on the way";
}

} // namespace missiontest
