// Mission 8: the slave trade -- markets, quarters, a slave workforce, weapons, and every loan repaid.
#include "core/text_format.h"
#include <cassert>

#include "economy/building_type.h"
#include "economy/goods.h"
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/levels_middle.h"
#include "missions/listeners.h"
#include "world/game.h"
#include "world/player.h"

namespace {

// These ids join the listeners, the offered groups and the daily script: a goal set up under one
// id is opened, tested and closed by that id elsewhere. Begin offers the market and trade income,
// UpdateDaily adds quarters and employment once money comes in, and the debt goal follows when
// income and employment are both closed.
enum : int {
    kMarketGoal = 0,
    kTradeIncome = 1,
    kQuartersGoal = 2,
    kEmploySlaves = 3,
    kWeaponsGoal = 4,
    kNoDebts = 5,
    kBonus = 6,
};

// With no human player this gives 0, which the callers read as free of debt.
int LoanBalance() {
    const PlayerHuman* human = GetHumanPlayer();
    return human ? human->loanBalance : 0;
}

} // namespace

// Registering a listener fixes a goal's target and wording; when the goals are offered is decided
// in Begin and UpdateDaily. HumanSlaveCount and SlaveTradeIncome are passed as functions here and
// called directly in UpdateDaily, so targets and triggers rest on the same figures.
void SLevelChains::SetupObjectives() {
    SetBonusObjective(kBonus, 20);
    AddListener(new LResTracker(kWeaponsGoal, GoodWeapons, 1000, "Manufacture ", {}));
    AddListener(new LTracker(kEmploySlaves, HumanSlaveCount, 500, "Employ ", " Slaves", {}));
    AddListener(new LTracker(kTradeIncome, SlaveTradeIncome, 350000, "Make $",
                             " from the Slave Trade", {}));
    AddListener(
        new LBuild(kMarketGoal, BT_SlaveMarket, "Build a Slave Market to Trade Slaves.", {}));
    AddListener(new LBuild(kQuartersGoal, BT_SlaveQuarters,
                           "Build a Slave Quarters to Employ Slaves.", {}));
}

void SLevelChains::Begin() {
    TuneSupplyMarkets(1.5f, GoodSlaves, 1.5f, 20.0f);
    if (GoalList* goals = GetGoalList())
        goals->AddGroup(
            "The indigenous people of this land will prove useful to our industrial "
            "needs.\n\nFind sources of <#ED7>Slaves<#>, then build a <#ED7>Slave "
            "Lodge<#> to hunt and capture them.\n\nEach Town that hunts or trades "
            "Slaves requires a <#ED7>Slave Market<#> to house Slaves in transit.",
            kTradeIncome, kMarketGoal);
}

// The debt goal has no listener in SetupObjectives to carry its text, so the wording comes from
// here.
std::string SLevelChains::ObjectiveText(int objective) const {
    if (objective == kNoDebts) return "Pay off all Debts";
    return Scenario::ObjectiveText(objective);
}

void SLevelChains::UpdateDaily() {
    Scenario::UpdateDaily();
    GoalList* goals = GetGoalList();
    const Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    if (!goals) return;
    const bool done = goals->IsGoalClosed(kEmploySlaves) && goals->IsGoalClosed(kTradeIncome);
    // Testing HasGoal makes this a one-time step. With no loan the hint is skipped but the goal is
    // still added, and the check at the end of this method can close it on the same day.
    if (done && !goals->HasGoal(kNoDebts)) {
        if (LoanBalance() != 0)
            AddHint(
                "The Slave Trade is thriving. Now we must tie up loose ends and put this "
                "operation firmly into profit.\n\nPlease ensure all Loans you have taken out "
                "are repaid in full.",
                kNoDebts);
        goals->AddGoal(kNoDebts);
    }
    // The balance is rewritten on each daily pass, so a repayment or a further loan shows in the
    // goal line.
    if (done)
        if (Goal* debts = goals->FindGoal(kNoDebts))
            debts->progress = "($" + GroupedNumberText(LoanBalance()) + ")";
    const int income = SlaveTradeIncome();
    const int slaves = HumanSlaveCount();
    // The group test matters as well as the goal test: a group that is still waiting to open would
    // otherwise be offered again the next day.
    if (income > 15000 && !HasGoalOrGroup(kEmploySlaves)) {
        goals->AddGroup(
            "Slaves will work in all areas of industry, so make the most of their "
            "cheap labour.\n\nBuild <#ED7>Slave Quarters<#> in Towns with <#ED7>Slave "
            "Markets<#> to employ Slaves in your industries.\n\n<i1>Note: You must "
            "maintain a Citizen population of at least 1/10th the Slave Population, "
            "and Security Needs increase as you employ more Slaves.<i0>",
            kQuartersGoal, kEmploySlaves);
    }
    if (slaves > 200)
        AddHint(
            "You should put this new supply of Slave labour to good use.\n\nUpgrade your "
            "Workshops to enable production of Weapons.",
            kWeaponsGoal);
    if (!goals->HasGoal(kBonus) && PastBonusMidpoint(*this) && income > 200000)
        goals->AddGoal(kBonus);
    // The balance itself is tested, not the state of the debt goal, so a loan still running holds
    // back the win however much has been earned. The missionState test keeps a finished mission
    // from being won again.
    if (done && LoanBalance() == 0 && game->missionState == MISSION_RUNNING) {
        goals->SetGoalState(kNoDebts, true);
        WinMission(
            "MISSION SUCCESS!\n\nThe Slave Trade has made us rich in this region, and the "
            "supply of Slaves will serve us well in our industries abroad.\n\n"
            "Congratulations on your good work!");
    }
}
