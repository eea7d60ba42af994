#pragma once
// The scripted player's plans for whole missions, played from the chapter command on the shipped
// tables with days passing as whole frames (caravans, scouts, bandits and armies move between
// days). The playthrough tests and the campaign report (tools/campaign_report) play the same
// plans: a test asserts what the plan reached, the report prints it.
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
#include "economy/town.h"
#include "missions/tech_tree.h"
#include "ui/panel_type.h"
#include "world/command_type.h"
#include "missions/caravan_moves.h"
#include "missions/city_builder.h"
#include "missions/export_town.h"
#include "missions/late_city_moves.h"
#include "missions/playthrough_moves.h"
#include "missions/scenario.h"
#include "missions/scripted_player.h"
#include "world/diplomacy.h"
#include "world/game_stats.h"
#include "world/player.h"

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
// map): three towns on the spice, date and cotton land, each with its caravans.
inline PlanOutcome PlayRivalColonists(ScriptedPlayer& p, const YearWatch& watch = {},
                                      int maxYears = 45) {
    if (!p.Start(4)) return {};
    ExportPlan plan;
    plan.towns = 3;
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

} // namespace missiontest
