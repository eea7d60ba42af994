#pragma once
// The scripted player's plans for whole missions, played from the chapter command on the shipped
// tables with days passing as whole frames (caravans, scouts, bandits and armies move between
// days). The playthrough tests and the campaign report (tools/campaign_report) play the same
// plans: a test asserts what the plan reached, the report prints it; a test that looks at the goals
// on the way does so at a plan's named checkpoints.
//
//   ScriptedPlayer p;
//   const missiontest::PlanOutcome o = missiontest::PlayRivalColonists(p);
//   EXPECT_TRUE(o.won) << o.note;

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/market_town.h"
#include "economy/period_ledger.h"
#include "economy/population.h"
#include "economy/supply_point.h"
#include "economy/town.h"
#include "missions/tech_tree.h"
#include "ui/panel_type.h"
#include "world/command_type.h"
#include "missions/campaign_plans_late.h"
#include "missions/campaign_plans_middle.h"
#include "missions/caravan_moves.h"
#include "missions/city_builder.h"
#include "missions/export_town.h"
#include "missions/late_city_moves.h"
#include "missions/levels_middle.h"
#include "missions/playthrough_moves.h"
#include "missions/scenario.h"
#include "missions/levels_early.h"
#include "missions/scripted_player.h"
#include "missions/tutorial_player.h"
#include "missions/tutorials.h"
#include "world/diplomacy.h"
#include "world/game_stats.h"
#include "world/loc.h"
#include "world/player.h"
#include "world/sector.h"
#include "world/world_map.h"

namespace missiontest {

// What a plan reached: won or not, in which year, and a line of figures for a failure message.
struct PlanOutcome {
    bool won = false;
    int year = 0;
    std::string note;
};

// The human's income over all time by the ledger's sectors (primary: the land's goods;
// secondary: manufacturing; tertiary: trade and services; government: taxes), with the money
// posted outside them (starting capital, bonuses) apart.
struct IncomeBySource {
    double sector[4] = {0.0, 0.0, 0.0, 0.0};
    double trade = 0.0; // every "Trade <good>" label: what the caravans earned
    double bonus = 0.0; // objective bonuses and bonus capital
    static IncomeBySource Read() {
        IncomeBySource in;
        const PlayerHuman* human = GetHumanPlayer();
        if (!human) return in;
        const Ledger& all = human->ledger.Get(LedgerAllTime);
        for (int s = 0; s < 4; ++s) in.sector[s] = all.Income(s).Total;
        for (const auto& [label, amount] : all.Income(LedgerTotal).Labels) {
            if (label.rfind("Trade ", 0) == 0) in.trade += amount;
            if (label.find("Bonus") != std::string::npos) in.bonus += amount;
        }
        return in;
    }
    std::string Text() const {
        char line[200];
        std::snprintf(line, sizeof line,
                      "primary %.0f, secondary %.0f, tertiary %.0f (trade %.0f), government "
                      "%.0f, bonuses %.0f",
                      sector[0], sector[1], sector[2], trade, sector[3], bonus);
        return line;
    }
};

// A line of the plan's figures: the year, the wealth, the cash and the income by source.
inline std::string PlanFigures(const ScriptedPlayer& p) {
    int towns = 0;
    for (const Town* t : p.game->towns) towns += t->Owner == HUMAN_PLAYER;
    return "year " + std::to_string(p.Year()) + ", wealth " +
           std::to_string(int(GetHumanWealth())) + ", cash " +
           std::to_string(int(p.Human().GetCash())) + ", " + std::to_string(towns) + " towns of " +
           std::to_string(int(p.Human().population)) + " people; " + IncomeBySource::Read().Text();
}

// Last year's money of the human by ledger label, the larger sums only: where a plan's money
// comes from and goes to.
inline std::string LastYearLabels(double atLeast = 300.0) {
    const PlayerHuman* human = GetHumanPlayer();
    if (!human) return {};
    const Ledger& year = human->ledger.Get(LedgerLastYear);
    std::string text;
    for (const auto& [label, amount] : year.Income(LedgerTotal).Labels)
        if (amount >= atLeast) text += " +" + label + " " + std::to_string(int(amount));
    for (const auto& [label, amount] : year.Expense(LedgerTotal).Labels)
        if (amount <= -atLeast) text += " " + label + " " + std::to_string(int(amount));
    return text;
}

inline PlanOutcome Outcome(const ScriptedPlayer& p) {
    return PlanOutcome{p.Won(), p.Year(), PlanFigures(p)};
}

// Called by a plan at the turn of each year it plays (the report's progress lines), with a line
// of the plan's own figures.
using YearWatch = std::function<void(const ScriptedPlayer&, const std::string&)>;

// A step of a plan where a test looks at the goals, named; called between the plan's moves.
using Checkpoint = std::function<void(const std::string& step)>;

inline void At(const Checkpoint& at, const std::string& step) {
    if (at) at(step);
}

// The plan stopped short of a step it waited for: why, with the figures.
inline PlanOutcome Stopped(const ScriptedPlayer& p, const std::string& why) {
    PlanOutcome o = Outcome(p);
    o.note = why + "; " + o.note;
    return o;
}

// --- the tutorials: each order read as it comes and done as it asks

// The first tutorial from the chapter command to the settlers' arrival in the marked camp, at the
// fast speed the speed goal asks for; false when they never arrived.
inline bool TutorialOneToCamp(tutorialtest::TutorialPlayer& p) {
    if (!p.StartTutorial(0)) return false;
    p.ReadOrders();
    p.Act(CMD_ORDER_PLACE_CAMP);
    p.Click(p.game->markers.at(0).cell);
    p.PlayDays(1);
    p.ReadOrders();
    p.Act(CMD_GAME_SPEED, 3);
    if (!p.PlayUntilDone(1, 400)) return false;
    p.ReadOrders();
    return true;
}

// The first tutorial: the camp, the zoom, the Scout Hut, the farm on the food the scouts found
// with a tent for its hands, then the trade post with one more tent, played until the mission
// ends. Checkpoint "trade post": its order read (a test saves and loads there).
inline PlanOutcome PlayTutorialOne(tutorialtest::TutorialPlayer& p, const Checkpoint& at = {}) {
    const int farmFood = BuildKeyResource + GoodFood;
    if (!TutorialOneToCamp(p)) return Stopped(p, "the settlers never arrived");
    const int site = p.game->markers.at(0).cell;
    p.Act(CMD_VIEW_LOCATION_AT, site);
    p.ReadOrders();
    for (int i = 0; i < 20 && !p.Done(4); ++i) p.Wheel(1);
    p.ReadOrders();
    p.Act(CMD_QUICK_BUILD, BT_ScoutHut);
    // The hut finished: back to the map while the scouts search.
    if (!p.PlayUntil([] { return GetGoalList()->HasGoal(11); }, 120))
        return Stopped(p, "the scout hut was never finished");
    p.ReadOrders();
    p.Act(CMD_WORLD_MAP);
    if (!p.PlayUntilDone(10, 400)) return Stopped(p, "the scouts found no food");
    p.ReadOrders();
    p.Act(CMD_VIEW_LOCATION_AT, site);
    p.Act(CMD_QUICK_BUILD, farmFood);
    if (!p.PlayUntil([] { return GetGoalList()->HasGoal(9); }, 120))
        return Stopped(p, "the farm was never finished");
    p.ReadOrders();
    p.Act(CMD_QUICK_BUILD, BT_Tent);
    if (!p.PlayUntilDone(9, 400)) return Stopped(p, "the farm was never staffed");
    p.ReadOrders();
    p.Act(CMD_QUICK_BUILD, BT_TradePost);
    p.Act(CMD_QUICK_BUILD, BT_Tent);
    if (!p.PlayUntil([] { return GetGoalList()->HasGoal(13); }, 120))
        return Stopped(p, "the trade post was never finished");
    p.ReadOrders();
    At(at, "trade post");
    const bool over = p.PlayUntil([&] { return p.game->missionState != MISSION_RUNNING; }, 1800);
    p.ReadOrders();
    if (!over)
        return Stopped(
            p,
            "food sold " +
                std::to_string(int(
                    p.game->GetHuman()->ledger.Get(LedgerAllTime).SumLabel("Industry Sell Food"))) +
                ", traded " + std::to_string(int(GetGameStats().Get(STAT_GOODS_UNPROFITABLE))));
    return Outcome(p);
}

// The second tutorial from the chapter command through the first town's building lessons, to
// the farming order: "" when done, else where it stopped.
inline std::string TutorialTwoFirstTown(tutorialtest::TutorialPlayer& p) {
    if (!p.StartTutorial(1)) return "not started";
    const int first = p.game->markers.at(0).cell;
    p.ReadOrders();
    // The first camp, raised to a town.
    p.OrderCamp(first);
    if (!p.Play([&] { return p.Settled(first); }, 400)) return "the first camp never settled";
    p.RaiseToTown(first);
    p.PlayDays(1);
    p.ReadOrders();
    // Each building as its order asks.
    p.BuildIn(first, BT_House, 4);
    for (int item : {BT_BuildingYard, BT_ScoutHut, BT_TradePost, BT_Warehouse}) {
        if (!p.Play([] { return GetGoalList()->FindGroupToShow(false) != -1; }, 30))
            return "no order before building " + std::to_string(item) + ": " + p.Status();
        p.ReadOrders();
        p.BuildIn(first, item);
    }
    p.PlayDays(1);
    p.ReadOrders();
    if (!p.Has(7) || !p.Has(8)) return "no farming orders: " + p.Status();
    return {};
}

// The second tutorial: the first town's lessons, its farms on the food and alcohol the scouts
// find, the needs lessons as they come; then the second town, fed by a caravan from the first,
// with its own food, ore, the goods upgrade and a workshop, every fire repaired as its alert asks,
// until the route between the towns has earned its profit. Checkpoint "route": a caravan of the
// first town just sent to the second (a test saves and loads there).
inline PlanOutcome PlayTutorialTwo(tutorialtest::TutorialPlayer& p, const Checkpoint& at = {}) {
    const int farmFood = BuildKeyResource + GoodFood, farmAlcohol = BuildKeyResource + GoodAlcohol,
              mineOre = BuildKeyResource + GoodMinerals,
              workshopGoods = BuildKeyIndustry + GoodGoods;
    if (const std::string stop = TutorialTwoFirstTown(p); !stop.empty()) return Stopped(p, stop);
    const int first = p.game->markers.at(0).cell, second = p.game->markers.at(1).cell;
    // Food and alcohol, once the scouts have found them.
    if (!p.Play(
            [&] {
                return p.TownOn(first)->ResourceSites[GoodFood] > 0 &&
                       p.TownOn(first)->ResourceSites[GoodAlcohol] > 0;
            },
            600))
        return Stopped(p, "the scouts found no food and alcohol");
    p.BuildIn(first, farmFood);
    p.BuildIn(first, farmAlcohol);
    p.BuildIn(first, BT_Tent);
    if (!p.Play([&] { return p.Has(9); }, 600)) return Stopped(p, p.Status());
    p.ReadOrders();
    // The needs lessons, as they come, and more houses for the workers.
    p.BuildIn(first, BT_House, 4);
    for (const auto& [goal, item] :
         {std::pair{10, BT_Well}, {11, BT_Armory}, {12, BT_Saloon}, {13, BT_Shrine}}) {
        if (!p.Play([&, goal = goal] { return p.Has(goal); }, 120)) return Stopped(p, p.Status());
        p.ReadOrders();
        p.BuildIn(first, item);
    }
    if (!p.PlayDone(9, 900)) return Stopped(p, p.Status());
    p.ReadOrders();

    // The second town, fed by a caravan from the first.
    p.OrderCamp(second);
    if (!p.Play([&] { return p.Settled(second); }, 400))
        return Stopped(p, "the second camp never settled");
    p.RaiseToTown(second);
    p.PlayDays(1);
    p.ReadOrders();
    // What the first town taught: houses, repairs, water, scouts, trade and storage.
    p.BuildIn(second, BT_House, 5);
    for (int item : {BT_BuildingYard, BT_Well, BT_ScoutHut, BT_TradePost, BT_Warehouse})
        p.BuildIn(second, item);
    p.BuildIn(first, BT_TradePost);
    if (!p.Play([&] { return p.CaravansOf(first) == 2; }, 200)) return Stopped(p, p.Status());
    p.RouteListedCaravan(first, second);
    At(at, "route");

    // Its own food, then ore, the goods upgrade and the workshop.
    if (!p.Play([&] { return p.TownOn(second)->ResourceSites[GoodFood] > 0; }, 600))
        return Stopped(p, "no food found by the second town");
    p.BuildIn(second, farmFood);
    if (!p.Play([&] { return p.TownOn(second)->ResourceSites[GoodMinerals] > 0; }, 600))
        return Stopped(p, "no ore found by the second town");
    p.BuildIn(second, mineOre);
    p.BuildIn(second, BT_Warehouse); // room for the ore
    p.BuildIn(second, BT_House, 2);
    if (!p.PlayDone(16, 1800)) return Stopped(p, p.Status() + p.TownReport(second));
    p.ReadOrders();
    // The first tutorial's win paid the points for it.
    if (!p.BuyTech(STutorial2::GoodsNode())) return Stopped(p, "the goods upgrade not bought");
    if (!p.PlayDone(17, 2)) return Stopped(p, p.Status());
    p.BuildIn(second, workshopGoods);
    p.BuildIn(second, BT_House);
    // The goods sold set the first town on fire: the player repairs.
    if (!p.PlayDone(19, 900)) return Stopped(p, p.Status() + p.TownReport(second));
    if (!p.Play([&] { return p.Has(23) && p.Done(20); }, 900)) return Stopped(p, p.Status());
    p.ReadOrders();
    // The caravans between the towns earn the route's profit as they trade.
    if (!p.PlayDone(23, 1440)) return Stopped(p, p.Status() + p.Caravans());
    if (!p.Play([&] { return p.game->missionState != MISSION_RUNNING; }, 2))
        return Stopped(p, p.Status());
    p.ReadOrders();
    return Outcome(p);
}

// --- mission 2: eight resources scouted, $125,000 of trade profit

inline int ScoutsDiscoveries() { return int(GetGameStats().Get(44)); }

inline Unit* FirstHumanCaravan(Game& game) {
    for (Unit* u : game.units)
        if (u->owner == HUMAN_PLAYER && u->kind == UNIT_CARAVAN) return u;
    return nullptr;
}

// The known supply point that pays most for what the town has to sell (ore, dates, cotton and
// alcohol), as the map's price overlay shows it, among those the caravan reaches with at least
// half its load free for cargo; -1 when there is none but the nearest.
inline int DearestSupplyPoint(ScriptedPlayer& p, int near, Unit& caravan) {
    const int home = p.Map().CellAtWorld(caravan.home);
    int best = -1;
    float bestFactor = 0.0f;
    for (const SupplyPoint* point : p.Map().supplyPoints) {
        if (point->cell == near || !(p.Map().Cell(point->cell).flags & CELL_EXPLORED)) continue;
        if (caravan.CargoShare(home, point->cell) < 0.5f) continue;
        float factor = 0.0f;
        for (int good : {GoodMinerals, GoodDates, GoodCotton, GoodAlcohol})
            factor += point->market->goods[size_t(good)].PriceFactor;
        if (factor > bestFactor) {
            bestFactor = factor;
            best = point->cell;
        }
    }
    return best;
}

// The trade posts the town keeps: one for each supply point its scouts have found and two more,
// at most six; every caravan grows to 60 camels, as the trade hint teaches (the finders' rewards
// pay for them, and camels cost what the market asks). One caravan keeps buying at the supply
// point beside the town; the others, when home, are sent to the dearest market known.
inline void KeepTradeGoing(ScriptedPlayer& p, int site, int near) {
    Town* town = p.EnterTown(site);
    if (!town) return;
    int posts = town->CountBuildingsOfType(BT_TradePost);
    const int wanted = std::min(6, int(p.KnownSupplyPoints().size()) + 2);
    for (; posts < wanted; ++posts) p.Build(BT_TradePost);
    bool nearKept = false;
    for (Unit* caravan : p.CaravansFrom(site)) {
        if (caravan->camelsWanted < 60 && p.SelectUnit(caravan)) p.Command(CMD_CAMELS_MORE);
        const int to = p.Map().CellAtWorld(caravan->destination);
        const int dear = DearestSupplyPoint(p, near, *caravan);
        if (to == near && !nearKept) {
            nearKept = true;
        } else if (dear >= 0 && to != dear && caravan->AtHome()) {
            p.RouteCaravan(caravan, dear);
        }
    }
}

// Mission 2: a camp beside the first supply point grows into a town that lives on its caravans:
// they buy where goods are cheap, sell where they are dear, and the town's market is the meeting
// place (dates and cotton from the near supply point go on to the far one, goods come back).
// Scouts find the resources meanwhile, each find paid. Checkpoints: "started"; "caravan" and
// "camels" around the first caravan's camels (added before the trade hint came); "month" and
// "month played" around each month of scouting; "scouted" once eight are found and "later find"
// after one more; "halfway" once, when the trade profit passes half its target (a test saves and
// loads there).
inline PlanOutcome PlayLevelBasic(ScriptedPlayer& p, const Checkpoint& at = {}) {
    if (!p.Start(2)) return {};
    At(at, "started");
    const std::vector<int> known = p.KnownSupplyPoints();
    if (known.empty()) return Stopped(p, "no supply point in sight");
    const int near = known.front();
    Town* town = p.Settle(near);
    if (!town) return Stopped(p, "no camp by the supply point");
    const int site = town->cell;
    if (!BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_TradePost, BT_ScoutHut, BT_ScoutHut}))
        return Stopped(p, "the camp's first buildings");
    for (int d = 0; d < 180 && !FirstHumanCaravan(*p.game); d += 10) p.PlayDays(10);
    Unit* caravan = FirstHumanCaravan(*p.game);
    if (!caravan || !p.SelectUnit(caravan)) return Stopped(p, "no caravan left the trade post");
    At(at, "caravan");
    p.Command(CMD_CAMELS_MORE);
    At(at, "camels");

    // The camp becomes a town: houses for the tents taken down, water, repairs, storage, and the
    // armory, shrine and saloon its people need to stay. Warehouses: without their room the
    // town's reserves shrink to what 100 units of storage hold, and the caravans find little to
    // carry.
    p.RaiseTown(site, TownLevelTown);
    p.EnterTown(site);
    if (!BuildAll(p, {BT_House, BT_House, BT_House, BT_House, BT_Well, BT_Warehouse,
                      BT_BuildingYard, BT_House, BT_House, BT_House, BT_House, BT_Armory, BT_Shrine,
                      BT_Saloon, BT_Warehouse, BT_Warehouse, BT_Warehouse}))
        return Stopped(p, "the town's buildings");

    // Scouts find the resources; each find pays 20,000 and counts towards goal 0. The caravans
    // trade meanwhile.
    for (int days = 0; days < 360 * 14 && !p.Done(0); days += 30) {
        KeepTradeGoing(p, site, near);
        At(at, "month");
        p.PlayDays(30);
        At(at, "month played");
    }
    if (!p.Done(0)) return Stopped(p, std::to_string(ScoutsDiscoveries()) + " resources found");
    At(at, "scouted");
    // Later finds still pay and still count.
    const int seen = ScoutsDiscoveries();
    for (int days = 0; days < 360 * 4 && ScoutsDiscoveries() == seen; days += 10) p.PlayDays(10);
    At(at, "later find");

    // Trade profit: the bonus goal appears past half the target, then the mission is won when
    // the caravans have earned the whole of it.
    bool halfway = false;
    for (int m = 0; m < 12 * 40 && !p.Won() && !p.Lost(); ++m) {
        KeepTradeGoing(p, site, near);
        p.PlayDays(30);
        if (!halfway && GetGameStats().Get(STAT_TRADE_PROFIT) > 62500.0f && !p.Won()) {
            At(at, "halfway");
            halfway = true;
        }
    }
    PlanOutcome out = Outcome(p);
    if (!out.won) out.note = p.GoalLine(4) + "; " + out.note;
    return out;
}

// --- mission 3: the bandits' region

// Mission 3: camps on the two marked sites, raised to towns with houses and two trade posts each;
// caravans routed to the supply point and between the towns; a scout hut finds the bandits'
// camps, the first found is paid its tribute, barracks trained, and every camp targeted each
// month until all four are destroyed. Checkpoints: "routes" once a caravan of each town goes to
// the supply point, "town route" once one goes between the towns, "camp found" and "tribute"
// around the tribute paid to the first camp found.
inline PlanOutcome PlayLevelBandits(ScriptedPlayer& p, const Checkpoint& at = {}) {
    if (!p.Start(3)) return {};
    auto* mission = static_cast<SLevelBandits*>(GetCurrentScenario());
    const int a = mission->siteA, b = mission->siteB;
    if (!p.FoundCamp(a) || !p.FoundCamp(b)) return Stopped(p, "the marked camps refused");
    for (int d = 0; d < 360 && !p.Done(0); d += 5) p.PlayDays(5);
    if (!p.Done(0)) return Stopped(p, "the camps never settled");
    p.RaiseTown(a, TownLevelTown);
    p.RaiseTown(b, TownLevelTown);
    for (int d = 0; d < 120 && !p.Done(1); d += 5) p.PlayDays(5);
    if (!p.Done(1)) return Stopped(p, "the towns were never raised");
    for (int cell : {a, b}) {
        p.EnterTown(cell);
        if (!BuildAll(p, {BT_House, BT_House, BT_House, BT_TradePost, BT_TradePost}))
            return Stopped(p, "the towns' buildings");
    }
    for (int d = 0; d < 240 && (p.CaravansFrom(a).size() < 2 || p.CaravansFrom(b).empty()); d += 10)
        p.PlayDays(10);
    const std::vector<int> known = p.KnownSupplyPoints();
    if (p.CaravansFrom(a).size() < 2 || p.CaravansFrom(b).empty() || known.empty())
        return Stopped(p, "no caravans or no supply point");
    // A changed route counts at once, without waiting for the day.
    if (!p.RouteCaravan(p.CaravansFrom(a)[0], known.front()) ||
        !p.RouteCaravan(p.CaravansFrom(b)[0], known.front()))
        return Stopped(p, "no route to the supply point");
    At(at, "routes");
    if (!p.RouteCaravan(p.CaravansFrom(a)[1], b)) return Stopped(p, "no route between the towns");
    At(at, "town route");
    for (int i = 0; i < 40 && !p.Has(4); ++i) p.PlayDays(30);
    if (!p.Has(4)) return Stopped(p, "no caravan was looted");
    p.EnterTown(a);
    if (!BuildAll(p, {BT_ScoutHut, BT_House})) return Stopped(p, "the scout hut");
    for (int i = 0; i < 60 && !p.Has(5); ++i) p.PlayDays(30);
    if (!p.Has(5)) return Stopped(p, "no tribute offered: no camp found");
    // Tribute to a camp found.
    int found = -1;
    for (const CLoc* camp : p.game->camps)
        if (p.Map().Cell(camp->cell).flags & CELL_EXPLORED) found = camp->cell;
    At(at, "camp found");
    p.ClickCell(found);
    p.hud->HidePopupMenu();
    p.Command(CMD_CAMP_TRIBUTE, 0);
    At(at, "tribute");
    p.PlayDays(1);
    if (!p.Open(6)) return Stopped(p, "no barracks order");
    p.EnterTown(a);
    if (!p.Build(BT_Baracks)) return Stopped(p, "the barracks");
    for (int d = 0; d < 120 && !p.Done(6); d += 5) p.PlayDays(5);
    if (!p.Done(6)) return Stopped(p, "the barracks never finished");
    p.PlayDays(1);
    if (!p.Open(7)) return Stopped(p, "no order to destroy the camps");
    for (int i = 0; i < 120 && !p.Won() && !p.Lost(); ++i) {
        for (const CLoc* camp : p.game->camps) {
            p.ClickCell(camp->cell);
            p.hud->HidePopupMenu();
            p.Command(CMD_TARGET_CAMP, 0);
        }
        p.PlayDays(30);
    }
    PlanOutcome out = Outcome(p);
    if (!out.won) out.note = p.GoalLine(7) + "; " + out.note;
    return out;
}

// --- missions 4 and 5: a town that lives by its land and its caravans

// The free cell with the most luxury and ore land within two rings, away from the player's towns
// (their land is taken) and within `radius` of a known supply point; -1 when none is left.
inline int NextExportSite(const ScriptedPlayer& p, float radius) {
    const CWorldMap& map = p.Map();
    int best = -1, bestScore = 0;
    for (int cell = 0; cell < map.CellCount(); ++cell) {
        if (!map.CanFoundTown(cell, HUMAN_PLAYER)) continue;
        bool taken = false;
        for (const Town* t : p.game->towns) taken |= CellDistance(cell, t->cell) < 4.0f;
        float nearest = 1e9f;
        for (int sp : p.KnownSupplyPoints()) nearest = std::min(nearest, CellDistance(cell, sp));
        if (taken || nearest > radius) continue;
        const CityBuilder::Land land = CityBuilder::LandAround(map, cell);
        const int score = 3 * land.luxuries + 2 * land.ore + std::min(land.food, 1);
        if (score > bestScore) best = cell, bestScore = score;
    }
    return best;
}

// How the export towns grow: how many towns, how large their caravans, when a new camp is paid
// for, and the towns' own rules.
struct ExportPlan {
    int towns = 1;
    int camels = 60; // each caravan grows to so many, ten at a time
    float campMoney = 40000.0f;
    ExportTown::Options town{};
};

// Towns on the land that pays, each an export town (export_town.h): every site worked, the
// dearest goods first, caravans of sixty camels from a trade post for every two producers (and
// more while money lies idle) to the three nearest supply points. Once the last town has stood a
// year and the treasury holds the plan's camp money, the settlers go to the next land with
// luxuries or ore, up to the plan's number of towns. Half-months are played as frames, `orders`
// followed at the start of each, until the mission ends or `maxYears` have passed.
inline PlanOutcome GrowExportTowns(ScriptedPlayer& p, const ExportPlan& plan,
                                   const std::function<void(int)>& orders, const YearWatch& watch,
                                   int maxYears) {
    p.ClosePanel();
    const int first = SettlerReachableCitySite(p, 6.0f);
    if (first < 0 || !Settle(p, first)) return Outcome(p);
    std::vector<ExportTown> exporters;
    std::vector<CaravanDispatch> caravans;
    int pending = first, lastFounded = int(p.game->dayClock);
    auto report = [&exporters] {
        std::string text;
        for (const ExportTown& town : exporters)
            text += (text.empty() ? "" : "; ") + std::to_string(town.Cell()) + ": " + town.Report();
        return text;
    };
    for (int h = 0; h < 24 * maxYears && !p.Won() && !p.Lost(); ++h) {
        // A camp made: its scouts go out first, then it works its land.
        if (pending >= 0 && p.TownAt(pending) && p.TownAt(pending)->Level > TownLevelSite) {
            p.EnterTown(pending);
            if (BuyPlans(p, BT_ScoutHut)) p.Build(BT_ScoutHut);
            exporters.emplace_back(p, pending, plan.town);
            caravans.push_back(CaravanDispatch{p, pending, NearestSupplyPoints(p, pending, 3)});
            lastFounded = int(p.game->dayClock);
            pending = -1;
        }
        if (pending < 0 && int(exporters.size()) < plan.towns &&
            int(p.game->dayClock) - lastFounded > 360 && p.Human().GetCash() > plan.campMoney) {
            const int site = NextExportSite(p, 8.0f);
            if (site >= 0 && p.FoundCamp(site)) pending = site;
        }
        const int year = p.Year();
        if (orders && !exporters.empty()) orders(exporters.front().Cell());
        for (ExportTown& town : exporters) town.Step();
        p.PlayDays(15);
        for (CaravanDispatch& c : caravans) {
            c.RouteNew();
            for (Unit* caravan : p.CaravansFrom(c.home))
                if (caravan->camelsWanted < plan.camels && caravan->AtHome() &&
                    p.SelectUnit(caravan))
                    p.Command(CMD_CAMELS_MORE);
        }
        if (watch && p.Year() != year) watch(p, report());
    }
    PlanOutcome out = Outcome(p);
    out.note += "; " + report();
    return out;
}

// Mission 4: the wealth alone is asked for. Its land is thin (sixteen resource cells on the whole
// map): three towns on the spice, date and cotton land, each with its caravans. The caravans keep
// the ten camels their trade post gives them: the wealth counts buildings and cash but not
// camels, so every camel bought is money gone from the goal, and the thin land's surplus fills
// ten camels' loads.
inline PlanOutcome PlayRivalColonists(ScriptedPlayer& p, const YearWatch& watch = {},
                                      int maxYears = 45) {
    if (!p.Start(4)) return {};
    ExportPlan plan;
    plan.towns = 3;
    plan.camels = 10;
    return GrowExportTowns(p, plan, {}, watch, maxYears);
}

// --- mission 5: the finance course, $50,000 of trade profit and a wealth of $400,000

// The lessons as their orders come, each done by the command the order names: the accounts
// opened, taxes raised (the export town keeps them at the top), a loan taken, the chapel's plans
// bought and a chapel built, the citizens' wages lowered a step. Called every half-month.
inline void FollowFinanceLessons(ScriptedPlayer& p, int site) {
    if (p.Open(3) && p.EnterTown(site)) {
        p.Command(CMD_SHOW_PANEL, PANEL_CASH_FLOW);
        p.ClosePanel();
    }
    if (p.Open(5)) p.Command(CMD_LOAN_CHANGE, p.game->GetHuman()->LoanOffer());
    if (p.Open(6) && BuyPlans(p, BT_Chapel) && p.EnterTown(site)) p.Build(BT_Chapel);
    if (p.Open(8) && p.EnterTown(site)) p.Command(CMD_WAGE_DOWN);
    // The loan paid back once the treasury holds it twice over: its interest is a loss.
    const PlayerHuman& human = *p.game->GetHuman();
    if (human.loanBalance > 0 && p.Human().GetCash() > 2.0f * float(human.loanBalance))
        p.Command(CMD_LOAN_CHANGE, -p.game->GetHuman()->RepayOffer());
}

// Mission 5: one export town, with the finance lessons followed as they come.
inline PlanOutcome PlayDeathAndTaxes(ScriptedPlayer& p, const YearWatch& watch = {},
                                     int maxYears = 45) {
    if (!p.Start(5)) return {};
    return GrowExportTowns(
        p, ExportPlan{}, [&p](int site) { FollowFinanceLessons(p, site); }, watch, maxYears);
}

// --- mission 6: $500,000 of gold bullion within fifty years

inline constexpr int kGold = 7;

// The free cell next to a gold site nearest a supply point the player knows; -1 when none.
inline int GoldCampNearestMarket(const ScriptedPlayer& p) {
    const CWorldMap& map = p.Map();
    int best = -1;
    float bestD = 0.0f;
    for (int cell = 0; cell < map.CellCount(); ++cell) {
        if (map.Cell(cell).resource != kGold) continue;
        const HexXY xy = map.IndexToXY(cell);
        for (int d = 0; d < 6; ++d) {
            const int n = map.Neighbour(xy.x, xy.y, d);
            if (n < 0 || !map.CanFoundTown(n, HUMAN_PLAYER)) continue;
            for (int sp : p.KnownSupplyPoints())
                if (best < 0 || CellDistance(n, sp) < bestD) best = n, bestD = CellDistance(n, sp);
        }
    }
    return best;
}

// Mission 6 on the shipped map and purse, from its first day: a camp by the gold site nearest a
// known supply point, scouts to survey it, then five mines on the site (each mine past the first
// still adds well over half a mine's output), tents for their hands, warehouses to hold the
// bullion and trade posts whose caravans carry it to the two nearest supply points, so the town's
// own market never fills and its price holds. Each year's earnings go into another mine while the
// treasury has a year's reserve, and a trade post for every caravan lost to the road or to age.
// The bandit camps and both rivals stay on the map. `midway` is called once, in the quarter the
// first gold target is met (a test saves and loads there).
inline PlanOutcome GrowGoldMines(ScriptedPlayer& p, const YearWatch& watch, int maxYears,
                                 const std::function<void(CaravanDispatch&)>& midway = {}) {
    constexpr int kGoldMine = BuildKeyResource + kGold;
    const int site = GoldCampNearestMarket(p);
    Town* town = site >= 0 ? Settle(p, site) : nullptr;
    PlanOutcome out = Outcome(p);
    if (!town) return out.note = "no camp by the gold; " + out.note, out;
    BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Well, BT_ScoutHut});
    for (int d = 0; d < 720 && town->ResourceSites[kGold] == 0; d += 10) p.PlayDays(10);
    if (town->ResourceSites[kGold] == 0)
        return out.note = "the scouts never surveyed the gold site; " + out.note, out;
    p.EnterTown(site);
    std::vector<int> plan(5, kGoldMine);
    plan.insert(plan.end(), 8, BT_Tent);
    plan.insert(plan.end(), {BT_Warehouse, BT_Warehouse, BT_TradePost, BT_TradePost, BT_TradePost});
    BuildAll(p, plan);
    CaravanDispatch caravans{p, site, NearestSupplyPoints(p, site, 2)};
    bool halfway = false;
    for (int y = 0; y < maxYears && !p.Won() && !p.Lost(); ++y) {
        for (int q = 0; q < 4 && !p.Won(); ++q) {
            p.PlayDays(90);
            caravans.RouteNew();
        }
        if (!halfway && p.Done(1)) {
            if (midway) midway(caravans);
            halfway = true;
        }
        if (watch) watch(p, "");
        town = p.EnterTown(site);
        if (!town || p.Won()) continue;
        if (p.Human().GetCash() > 40000.0 && town->CountBuildingsOfType(BT_Mine) < 8)
            BuildAll(p, {kGoldMine, BT_Tent});
        if (p.CaravansFrom(site).size() < 3) p.Build(BT_TradePost);
    }
    return Outcome(p);
}

inline PlanOutcome PlayGoldFever(ScriptedPlayer& p, const YearWatch& watch = {},
                                 int maxYears = 52) {
    if (!p.Start(6)) return {};
    return GrowGoldMines(p, watch, maxYears);
}

// --- mission 7: the silk secret

namespace silk {
inline constexpr int kSilk = GoodSilk;
inline constexpr int kLodge = 1000 + kSilk; // a lodge on a silk site
inline constexpr int kLodgePlans = 74;      // the tech node that unlocks lodges
inline constexpr int kSilkNode = 79;        // the tech node that raises silk output
} // namespace silk

// The rival's town with a lodge on a silk site; -1 when none.
inline int RivalSilkTown(const ScriptedPlayer& p) {
    for (const Town* t : p.game->towns)
        if (t->Owner == 2)
            for (const Building* b : t->Buildings)
                if (b->SiteGood == silk::kSilk) return t->cell;
    return -1;
}

// The envoy to the town's owner, once the last request has cooled down: the town bought when the
// cash reaches its price, otherwise stirred into revolt when the cash reaches that price.
inline void EnvoyAbout(ScriptedPlayer& p, int cell) {
    while (p.game->diplomacy.cooldown > 0) p.PlayDays(1);
    p.ClickCell(cell);
    p.hud->HidePopupMenu();
    p.Command(CMD_ENVOY, p.TownAt(cell)->Owner);
    const double cash = p.Human().GetCash();
    if (cash >= TownPurchasePrice(p.TownAt(cell)))
        p.Command(CMD_DIPLO_PURCHASE_TOWN, -1);
    else if (cash >= RevoltPrice(p.TownAt(cell)))
        p.Command(CMD_DIPLO_INCITE_REVOLT, -1);
    p.Command(CMD_DIPLO_CLOSE, -1);
}

// The free cells next to silk sites no town claims yet, one a site.
inline std::vector<int> FreeSilkCamps(ScriptedPlayer& p) {
    std::vector<int> camps;
    CWorldMap& map = p.Map();
    for (int cell = 0; cell < map.CellCount(); ++cell) {
        if (map.Cell(cell).resource != silk::kSilk || map.Cell(cell).SectorIndex() >= 0) continue;
        const HexXY xy = map.IndexToXY(cell);
        for (int d = 0; d < 6; ++d) {
            const int n = map.Neighbour(xy.x, xy.y, d);
            if (n >= 0 && map.CanFoundTown(n, HUMAN_PLAYER)) {
                camps.push_back(n);
                break;
            }
        }
    }
    return camps;
}

// A silk town's half year: a lodge on every silk site of its land (a second on each once the
// first stands), beds ahead of the workers, a well, and room for the silk: warehouses while the
// store fills and a trade post (whose caravan carries the silk off) for every warehouse. Camps
// stay camps: a town hall's people want food and services the silk does not pay for. Nothing is
// started below the reserve.
inline void GrowSilkTown(ScriptedPlayer& p, int cell, double reserve) {
    Town* t = p.EnterTown(cell);
    if (!t || t->Owner != HUMAN_PLAYER) return;
    const int sites = t->ResourceSites[silk::kSilk];
    const Population& people = *t->GetPopulation(PopCitizens);
    std::vector<int> plan;
    for (int k = t->SitesInUse[silk::kSilk]; k < 2 * sites; ++k) plan.push_back(silk::kLodge);
    if (people.count + 15 > people.housing)
        plan.insert(plan.end(), 2, t->Level >= TownLevelTown ? BT_House : BT_Tent);
    if (t->CountBuildingsOfType(BT_Well) == 0) plan.push_back(BT_Well);
    const float stock = t->Market->Stock(silk::kSilk);
    const int stores = t->CountBuildingsOfType(BT_Warehouse);
    if (sites > 0 && stores < 4 && (stores == 0 || stock > 40.0f)) plan.push_back(BT_Warehouse);
    if (sites > 0 && t->CountBuildingsOfType(BT_TradePost) < 1 + stores)
        plan.push_back(BT_TradePost);
    for (int item : plan)
        if (p.Human().GetCash() > reserve) p.Build(item);
}

struct SilkSecretRun {
    PlanOutcome outcome;
    int lodgeTown = -1; // the rival's lodge town the envoy went to
    bool captured = false;
    double fundsAfterScouting = 0.0; // the cash gained while the scouts searched
};

// Mission 7: a camp by a silk site with scouts, who find the silk and bring the mission funds;
// the rival's lodge town bought or stirred into revolt by the envoy, and a ceasefire asked for
// after a revolt; then every silk site of the map worked by our towns (camps founded next to the
// free ones), the silk kept in warehouses and carried off by the caravans of the towns' trade
// posts to the known supply points, those that pay most for silk first. `midway` is called once, five years after the capture.
inline SilkSecretRun PlaySilkSecret(ScriptedPlayer& p, const YearWatch& watch = {},
                                    const std::function<void()>& midway = {}, int maxYears = 45) {
    SilkSecretRun run;
    if (!p.Start(7)) return run;
    run.lodgeTown = RivalSilkTown(p);
    const int site = CampSiteNextTo(p, silk::kSilk);
    if (run.lodgeTown < 0 || site < 0 || !Settle(p, site)) return run;
    BuildAll(p,
             {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Well, BT_ScoutHut, BT_ScoutHut, BT_ScoutHut});
    const double before = p.Human().GetCash();
    for (int d = 0; d < 1080 && !p.Done(0); d += 10) p.PlayDays(10);
    run.fundsAfterScouting = p.Human().GetCash() - before;
    if (!p.Done(0)) return run;

    for (int visit = 0; visit < 8 && p.TownAt(run.lodgeTown)->Owner != HUMAN_PLAYER; ++visit)
        EnvoyAbout(p, run.lodgeTown);
    run.captured = p.TownAt(run.lodgeTown)->Owner == HUMAN_PLAYER;
    if (!run.captured) return run.outcome = Outcome(p), run;
    // A revolt is war: the rival's troops march on the town the moment it changes hands. The
    // envoy asks for a ceasefire until the rival agrees (which it does the likelier, the more the
    // player's assets weigh against its own).
    for (int visit = 0; visit < 6 && GetPlayer(2)->relations[HUMAN_PLAYER] <= RELATION_HOSTILE;
         ++visit) {
        while (p.game->diplomacy.cooldown > 0) p.PlayDays(1);
        p.ClickCell(run.lodgeTown);
        p.hud->HidePopupMenu();
        p.Command(CMD_ENVOY, 2);
        p.Command(CMD_DIPLO_REQUEST_CEASEFIRE, -1);
        p.Command(CMD_DIPLO_CLOSE, -1);
    }
    p.PlayDays(1);
    // The lodge plans and the silk upgrades from the points of the earlier missions.
    p.BuyTech(silk::kLodgePlans);
    while (p.BuyTech(silk::kSilkNode) || p.BuyTech(silk::kLodgePlans)) {}

    std::vector<int> towns = {run.lodgeTown, site};
    std::vector<int> camps = FreeSilkCamps(p);
    std::vector<CaravanDispatch> caravans;
    auto bySilkPrice = [&p](int home) {
        std::vector<int> points = NearestSupplyPoints(p, home, 3);
        std::stable_sort(points.begin(), points.end(), [&p](int a, int b) {
            auto factor = [&p](int cell) {
                for (const SupplyPoint* sp : p.Map().supplyPoints)
                    if (sp->cell == cell) return sp->market->goods[silk::kSilk].PriceFactor;
                return 0.0f;
            };
            return factor(a) > factor(b);
        });
        points.resize(std::min<size_t>(points.size(), 2));
        return points;
    };
    // Caravans of sixty camels: a camel costs what the market asks for one, and every camel
    // carries silk the town's store would otherwise sell off cheap.
    auto dispatch = [&](int cell) {
        CaravanDispatch c{p, cell, bySilkPrice(cell)};
        c.camelOrders = 5;
        return c;
    };
    for (int cell : towns) caravans.push_back(dispatch(cell));
    const int start = p.Year();
    bool midwayDone = false;
    for (int m = 0; m < 12 * maxYears && !p.Won() && !p.Lost(); ++m) {
        const int year = p.Year();
        if (m % 6 == 0) {
            // A camp by the next free silk site once the money allows one.
            if (!camps.empty() && p.Human().GetCash() > 30000.0) {
                const int camp = camps.front();
                camps.erase(camps.begin());
                if (Settle(p, camp)) {
                    BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Well, BT_ScoutHut});
                    towns.push_back(camp);
                    caravans.push_back(dispatch(camp));
                }
            }
            for (int cell : towns) GrowSilkTown(p, cell, 5000.0);
        }
        p.PlayDays(30);
        for (CaravanDispatch& c : caravans) c.RouteNew();
        if (midway && !midwayDone && p.Year() >= start + 5) {
            midway();
            for (CaravanDispatch& c : caravans) c.Reload();
            midwayDone = true;
        }
        if (watch && p.Year() != year) watch(p, "");
    }
    run.outcome = Outcome(p);
    return run;
}

// --- mission 8: the slave trade, 500 slaves employed and $350,000 from the trade

namespace chains {
inline constexpr int kLodgePlans = 74; // the tech node that unlocks lodges
inline constexpr int kSlaveLodge = BuildKeyResource + GoodSlaves;
inline constexpr int kDateFarm = BuildKeyResource + GoodDates;
inline constexpr int kFoodFarm = BuildKeyResource + GoodFood;
} // namespace chains

// A line of a slave town's figures: slaves and citizens against their beds, jobs and workers,
// and the citizens' morale, food and the town's security as ratios of what they need.
inline std::string SlaveTownFigures(const ScriptedPlayer& p, int cell) {
    const Town* t = p.TownAt(cell);
    if (!t) return std::to_string(cell) + ": gone";
    const Population& citizens = *t->GetPopulation(PopCitizens);
    auto ratio = [](const Hazard* h) { return h ? double(h->Ratio()) : -1.0; };
    char line[240];
    std::snprintf(line, sizeof line,
                  "%d: slaves %.0f/%.0f, citizens %.0f/%.0f, jobs %.0f, workers %d, %zu "
                  "buildings; morale %.2f, food %.2f, security %.2f",
                  cell, double(t->GetPopulation(PopSlaves)->count),
                  double(t->GetPopulation(PopSlaves)->housing), double(citizens.count),
                  double(citizens.housing), double(t->TotalJobs), t->TotalWorkers,
                  t->Buildings.size(), ratio(citizens.GetHazard(HZ_Morale)),
                  ratio(citizens.GetHazard(HZ_Food)), ratio(t->GetHazard(HZ_Security)));
    return line;
}

// A slave town's round of building, as a player would plan it from the town's figures. What
// burnt down comes first (the market, a lodge on every slave site, a yard). Slaves weigh on the
// citizens' security, and citizens whose morale sinks leave and take the slaves' keepers with
// them: watchhouses while the town's security is short, wells while its water is, and farms on
// the food land while the food runs short (slaves eat like citizens). Houses for the keepers a
// tenth as many slaves need and a few more (or while the town has more work than hands), and
// quarters while those citizens can keep more slaves and are content: their morale not awful,
// and not starving. Then saloons, armouries and a mine or workshop when the hands outnumber the
// work. Nothing is started below the reserve.
inline void GrowSlaveTown(ScriptedPlayer& p, int cell, double reserve) {
    using namespace chains;
    Town* t = p.EnterTown(cell);
    if (!t || t->Owner != HUMAN_PLAYER) return;
    auto build = [&](int item, int times = 1) {
        for (int k = 0; k < times; ++k)
            if (p.Human().GetCash() > reserve) p.Build(item);
    };
    if (t->CountBuildingsOfType(BT_SlaveMarket) == 0) build(BT_SlaveMarket);
    for (int k = t->CountBuildingsOfType(BT_ResOffice); k < t->ResourceSites[GoodSlaves]; ++k)
        build(kSlaveLodge);
    if (t->CountBuildingsOfType(BT_BuildingYard) < 1 + int(t->Buildings.size()) / 25)
        build(BT_BuildingYard);

    const Population& slaves = *t->GetPopulation(PopSlaves);
    const Population& citizens = *t->GetPopulation(PopCitizens);
    const Hazard* security = t->GetHazard(HZ_Security);
    const Hazard* morale = citizens.GetHazard(HZ_Morale);
    if (security && security->Level() != LevelNA && security->Ratio() < 1.2f) build(BT_GuardPost);
    const Hazard* water = citizens.GetHazard(HZ_Water);
    if (water && water->Level() != LevelNA && water->Ratio() < 1.2f) build(BT_Well);
    const Hazard* food = citizens.GetHazard(HZ_Food);
    const bool content = (!morale || morale->Level() != LevelAwful) &&
                         (!food || food->Level() == LevelNA || food->Ratio() > 0.35f);
    if (food && food->Level() != LevelNA && food->Ratio() < 1.5f &&
        t->SitesInUse[GoodFood] < 2 * t->ResourceSites[GoodFood])
        build(kFoodFarm);
    if (citizens.count + 6.0f > citizens.housing &&
        (citizens.housing < slaves.housing / 10.0f + 40.0f ||
         citizens.housing + slaves.housing < t->TotalJobs))
        build(BT_House, 2);
    if (content && slaves.count + 20.0f > slaves.housing &&
        slaves.housing + 30.0f <= citizens.count * 10.0f)
        build(BT_SlaveQuarters, 2);
    if (citizens.count > 40.0f * float(t->CountBuildingsOfType(BT_Saloon))) build(BT_Saloon);
    if (slaves.count + citizens.count > 150.0f * float(t->CountBuildingsOfType(BT_Armory)))
        build(BT_Armory);
    if (slaves.count + citizens.count > 30.0f + t->TotalJobs) {
        int item = BT_Workshop;
        for (int g : {GoodGold, GoodMinerals})
            if (t->SitesInUse[g] < t->ResourceSites[g]) item = BuildKeyResource + g;
        build(item);
    }
}

// The free cell whose claim (as the camp order previews it) holds both food land and slave land
// the new town's scouts can still find (land another town's scouts surveyed is not the new
// town's site), the most land of the two first and then ore; -1 when none. Slaves eat like
// citizens, and a town without food land starves its citizens away.
inline int FoodAndSlavesSite(ScriptedPlayer& p) {
    CWorldMap& map = p.Map();
    int best = -1, bestScore = 0;
    for (int cell = 0; cell < map.CellCount(); ++cell) {
        if (!map.CanFoundTown(cell, HUMAN_PLAYER)) continue;
        PreviewSectorClaim(cell, -1);
        int land[GoodCount] = {};
        for (int other = 0; other < map.CellCount(); ++other) {
            const int g = map.Cell(other).resource;
            if (map.planeA[other] == SECTOR_PREVIEW && g >= 0 && g < GoodCount &&
                !(map.Cell(other).flags & CELL_SURVEYED))
                ++land[g];
        }
        if (land[GoodFood] == 0 || land[GoodSlaves] == 0) continue;
        const int score = 4 * (land[GoodFood] + land[GoodSlaves]) + land[GoodMinerals];
        if (score > bestScore) best = cell, bestScore = score;
    }
    PreviewSectorClaim(-1, -1);
    return best;
}

// The fed slave town: a camp on food and slave land with a scout, builders, a well and tents;
// once the scout found both, a town with a slave market, a farm and a lodge, then more as the
// cash goes. Empty when it stands; otherwise the step that did not come to pass in its time.
inline std::string FoundSlaveTown(ScriptedPlayer& p, int cell) {
    using namespace chains;
    if (!Settle(p, cell)) return "no camp";
    BuildAll(p, {BT_ScoutHut, BT_ScoutHut, BT_BuildingYard, BT_Well, BT_Tent, BT_Tent, BT_Tent,
                 BT_Tent});
    const Town* t = p.TownAt(cell);
    // The search, with a scout hut put up again should one burn down.
    auto searchFor = [&](int good) {
        for (int d = 0; d < 720 && !t->HasResourceSite(good); d += 10) {
            if (t->CountBuildingsOfType(BT_ScoutHut) < 2 && p.EnterTown(cell)) p.Build(BT_ScoutHut);
            p.PlayDays(10);
        }
        return t->HasResourceSite(good);
    };
    // Food first; then the town, whose wider land holds the slaves, with houses for the tents
    // that sink when a camp becomes a town.
    if (!searchFor(GoodFood)) return "no food found";
    p.RaiseTown(cell, TownLevelTown);
    p.PlayDays(1);
    p.EnterTown(cell);
    BuildAll(p, {BT_House, BT_House});
    if (!searchFor(GoodSlaves)) return "no slaves found";
    // The market, a farm and a lodge, each as soon as the cash allows (and the town hall first,
    // should the camp still be a camp: a slave market stands only in a town).
    auto ensure = [&](int item, int type) {
        for (int d = 0; d < 720 && p.TownAt(cell)->CountBuildingsOfType(type) == 0; d += 30) {
            if (p.TownAt(cell)->Level < TownLevelTown) p.RaiseTown(cell, TownLevelTown);
            p.EnterTown(cell);
            if (!p.Build(item)) p.PlayDays(30);
        }
        return p.TownAt(cell)->CountBuildingsOfType(type) > 0;
    };
    if (!ensure(BT_SlaveMarket, BT_SlaveMarket)) return "no slave market";
    if (!ensure(kFoodFarm, BT_Farm)) return "no farm";
    if (!ensure(kSlaveLodge, BT_ResOffice)) return "no lodge";
    BuildAll(p, {kFoodFarm, kSlaveLodge}); // as the cash allows
    // Quarters only where a slave market stands finished.
    for (int d = 0; d < 120 && !p.TownAt(cell)->Market->HasSlaveMarket; d += 10) p.PlayDays(10);
    return BuildAll(p, {BT_SlaveQuarters, BT_SlaveQuarters}) ? "" : "no quarters";
}

struct ChainsRun {
    PlanOutcome outcome;
    int site = -1;             // the first town, by the slave site
    int fedTown = -1;          // the second, on food and slave land
    bool goalsAtStart = false; // the market and trade goals open on the first day
    bool slavesFound = false;
    bool marketFirst = false;    // the market goal done by the first town's buildings
    bool quartersWaited = false; // the quarters goal not offered before the first $15,000
};

// Mission 8: a camp by a slave site with scouts; once they found it, a town with a slave market,
// slave lodges, quarters and trade posts whose caravans sell the slaves. That town has little
// food: its citizens keep no more slaves than their hunger allows. From the third year the trade
// puts $70,000 by (the new town's first years cost that much before its own slaves pay), then a
// second town on food and slave land feeds the citizens who keep the slaves the mission wants.
// Both towns are governed every quarter (GrowSlaveTown), the new one first. No loan is ever
// taken, so the debt goal closes at once. `midway` is called in the third year and again once
// the second town stands (a test saves and loads there).
inline ChainsRun PlayChains(ScriptedPlayer& p, const YearWatch& watch = {},
                            const std::function<void()>& midway = {}, int maxYears = 25) {
    using namespace chains;
    ChainsRun run;
    if (!p.Start(8)) return run;
    run.goalsAtStart = p.Open(0) && p.Open(1);
    run.site = CampSiteNextTo(p, GoodSlaves);
    if (run.site < 0 || !Settle(p, run.site)) return run.outcome = Outcome(p), run;
    const int site = run.site;
    BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Well, BT_ScoutHut, BT_ScoutHut});
    p.BuyTech(kLodgePlans);
    for (int d = 0; d < 1080 && !p.TownAt(site)->HasResourceSite(GoodSlaves); d += 10)
        p.PlayDays(10);
    run.slavesFound = p.TownAt(site)->HasResourceSite(GoodSlaves);
    if (!run.slavesFound) return run.outcome = Outcome(p), run;

    p.RaiseTown(site, TownLevelTown);
    p.PlayDays(1);
    p.EnterTown(site);
    BuildAll(p, {BT_SlaveMarket, kSlaveLodge, kSlaveLodge, kSlaveLodge, BT_BuildingYard, BT_Well,
                 kDateFarm, BT_House, BT_House, BT_House, BT_House, BT_TradePost, BT_TradePost,
                 BT_Shrine, BT_Saloon, BT_Saloon});
    run.marketFirst = p.Done(0);
    run.quartersWaited = !p.Has(2);

    for (int q = 0; q < 4 * maxYears && !p.Won() && !p.Lost(); ++q) {
        const int year = p.Year();
        p.PlayDays(90);
        if (q == 11 && midway) midway();
        if (run.fedTown < 0 && q >= 12 && p.Human().GetCash() > 70000) {
            run.fedTown = FoodAndSlavesSite(p);
            const std::string failed =
                run.fedTown < 0 ? "no food and slave land" : FoundSlaveTown(p, run.fedTown);
            if (!failed.empty()) {
                run.outcome = Outcome(p);
                run.outcome.note += "; the fed town: " + failed;
                return run;
            }
            if (midway) midway();
        }
        // From the third year on the player saves up for the second town; once it stands, it
        // grows first.
        if (run.fedTown >= 0) GrowSlaveTown(p, run.fedTown, 8000.0);
        GrowSlaveTown(p, site, run.fedTown >= 0 ? 20000.0 : q >= 8 ? 75000.0 : 10000.0);
        if (watch && p.Year() != year)
            watch(p, p.GoalLine(1) + " / " + p.GoalLine(3) + "; " + SlaveTownFigures(p, site) +
                         (run.fedTown >= 0 ? "; " + SlaveTownFigures(p, run.fedTown) : ""));
    }
    run.outcome = Outcome(p);
    run.outcome.note += "; " + p.GoalLine(1) + " / " + p.GoalLine(3) +
                        ", slaves: " + std::to_string(HumanSlaveCount());
    return run;
}

// --- the campaign

// Whether a mission has a shared plan here, and the plan played: each from the chapter command,
// the tutorials by a player who reads their orders.
inline bool HasSharedPlan(int mission) { return (mission >= 0 && mission <= 14) || mission >= 16; }

inline PlanOutcome PlayMission(tutorialtest::TutorialPlayer& p, int mission,
                               const YearWatch& watch = {}) {
    switch (mission) {
        case 0: return PlayTutorialOne(p);
        case 1: return PlayTutorialTwo(p);
        case 2: return PlayLevelBasic(p);
        case 3: return PlayLevelBandits(p);
        case 4: return PlayRivalColonists(p, watch);
        case 5: return PlayDeathAndTaxes(p, watch);
        case 6: return PlayGoldFever(p, watch);
        case 7: return PlaySilkSecret(p, watch).outcome;
        case 8: return PlayChains(p, watch).outcome;
        case 9:
            if (!p.Start(9)) return {};
            townlife::PlayPilgrimTrail(p);
            return Outcome(p);
        case 10: PlayThieves(p, false); return Outcome(p);
        case 11:
            if (!p.Start(11)) return {};
            townlife::PlayNobleBlood(p);
            return Outcome(p);
        case 12: PlayRaiderWinters(p); return Outcome(p);
        case 13: PlayGemChain(p); return Outcome(p);
        case 14: PlaySinews(p, false); return Outcome(p);
        case 16: PlayCold(p); return Outcome(p);
        case 17: {
            std::string years;
            PlayEvil(p, years);
            return Outcome(p);
        }
        case 18: {
            RecipeRun run;
            PlayRecipe(p, run);
            return Outcome(p);
        }
        case 19: {
            ArtRun run;
            PlayArt(p, run);
            return Outcome(p);
        }
        default: return {false, 0, "no shared plan for mission " + std::to_string(mission)};
    }
}

// After a win, the way a player leaves the mission: the goals page with the victory message
// closed, which leads on to the mission's report and the chapter page.
inline void LeaveWonMission(ScriptedPlayer& p) {
    p.Command(CMD_SHOW_PANEL, PANEL_GOALS);
    p.Command(CMD_CLOSE_PANEL);
    p.CloseMenu();
}

} // namespace missiontest
