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

#include "economy/building_type.h"
#include "economy/period_ledger.h"
#include "economy/town.h"
#include "missions/tech_tree.h"
#include "ui/panel_type.h"
#include "world/command_type.h"
#include "missions/caravan_moves.h"
#include "missions/city_builder.h"
#include "missions/late_city_moves.h"
#include "missions/playthrough_moves.h"
#include "missions/scenario.h"
#include "missions/scripted_player.h"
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

// Called by a plan at the turn of each year it plays (the report's progress lines).
using YearWatch = std::function<void(const ScriptedPlayer&)>;

// --- missions 4 and 5: a producing town that trades

// The town on the best land near a known supply point, its land surveyed by a scout, grown by the
// city builder: it works every site of its land good by good (farms, mines, and the luxuries'
// own buildings), turns the ore into goods in workshops, keeps taxes high and houses its workers,
// and sends a caravan from each of its trade posts (one for every 150 residents) to the two
// nearest supply points. Months are played as frames, `orders` followed at the start of each,
// until the mission ends or `maxYears` have passed.
inline PlanOutcome GrowATradingTown(ScriptedPlayer& p, const std::function<void(int)>& orders,
                                    const YearWatch& watch, int maxYears) {
    p.ClosePanel();
    Town* town = SurveyedCamp(p, 6.0f);
    if (!town) return Outcome(p);
    const int site = town->cell;
    CityBuilder::Options plan;
    plan.sitesByGood = true;
    plan.residentsPerTradePost = 150;
    plan.readOrders = true;
    plan.townBeds = BT_House;
    CityBuilder city(p, site, plan);
    city.passDays = [&p](int n) { p.PlayDays(n); };
    CaravanDispatch caravans{p, site, NearestSupplyPoints(p, site, 2)};
    for (int m = 0; m < 12 * maxYears && !p.Won() && !p.Lost(); ++m) {
        if (!city.town() || city.town()->Owner != HUMAN_PLAYER) break;
        const int year = p.Year();
        if (orders) orders(site);
        city.Month();
        caravans.RouteNew();
        if (watch && p.Year() != year) watch(p);
    }
    return Outcome(p);
}

// Mission 4: the wealth alone is asked for.
inline PlanOutcome PlayRivalColonists(ScriptedPlayer& p, const YearWatch& watch = {},
                                      int maxYears = 45) {
    if (!p.Start(4)) return {};
    return GrowATradingTown(p, {}, watch, maxYears);
}

// --- mission 5: the finance course, $50,000 of trade profit and a wealth of $400,000

// The lessons as their orders come, each done by the command the order names: the accounts
// opened, taxes raised (the city builder keeps them at the top), a loan taken, the chapel's plans
// bought and a chapel built, the citizens' wages lowered a step (the builder restores them the
// next month). Called once a month.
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

// Mission 5: the town of mission 4's plan, with the finance lessons followed as they come.
inline PlanOutcome PlayDeathAndTaxes(ScriptedPlayer& p, const YearWatch& watch = {},
                                     int maxYears = 45) {
    if (!p.Start(5)) return {};
    return GrowATradingTown(
        p, [&p](int site) { FollowFinanceLessons(p, site); }, watch, maxYears);
}

} // namespace missiontest
