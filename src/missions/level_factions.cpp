// Mission 4: a rival faction arrives; the one target is wealth.

#include <cassert>

#include "core/text_format.h"
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/levels_early.h"
#include "world/game.h"
#include "world/game_stats.h"

namespace {

// Wins the mission on wealth alone. Begin opens the wealth goal, UpdateDaily measures the human
// side's wealth against the target, and the closed goal is what triggers the win. A bonus goal can
// join along the way, while the wealth goal is still open. Other objective texts and the events go
// straight to Scenario.
enum : int { kWealth = 0, kBonus = 1 };

constexpr int kWealthTarget = 500000;
constexpr float kBonusThreshold = 250000.0f;

const char* const kIntro =
    "Reports are in that our success has not gone unnoticed. Other countries are sending their "
    "colonists to the wilds.\n\nSetup an industrial network quickly before your rivals grab the "
    "best sites for themselves.";

const char* const kSuccess =
    "MISSION SUCCESS!\n\nGreat work governor, you have created an abundance of wealth in this "
    "land.\n\nYou are hereby Knighted for your valuable services to the Company and to the Crown.";

} // namespace

void SLevelFactions::SetupObjectives() { SetBonusObjective(kBonus, 20); }

void SLevelFactions::Begin() {
    TuneSupplyMarkets(2.0f);
    SetupFaction(0);
    if (GoalList* goals = GetGoalList()) goals->AddGroup(kIntro, kWealth);
}

// Ties the top of the chart to the wealth target, so changing kWealthTarget moves the scale with
// it.
bool SLevelFactions::CashFlowChartScale(float& top) const {
    top = float(kWealthTarget);
    return true;
}

std::string SLevelFactions::ObjectiveText(int objective) const {
    if (objective == kWealth) return "Achieve Wealth of $" + MoneyText(kWealthTarget) + ".";
    return Scenario::ObjectiveText(objective);
}

void SLevelFactions::OnEvent(int event, int argument) { Scenario::OnEvent(event, argument); }

void SLevelFactions::UpdateDaily() {
    Scenario::UpdateDaily();
    GoalList* goals = GetGoalList();
    const Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    if (!goals) return;
    if (goals->IsGoalOpen(kWealth)) {
        const float wealth = GetHumanWealth();
        if (Goal::SetProgress(int(wealth), kWealthTarget, kWealth))
            goals->SetGoalState(kWealth, true);
        // The HasGoal test keeps the bonus from being added again the next day. Wealth must be
        // strictly above half the target: 250,000 does not qualify.
        if (!goals->HasGoal(kBonus) && game->GetYear() <= bonusDeadline && wealth > kBonusThreshold)
            goals->AddGoal(kBonus);
    }
    // Reads the goal's state afresh, so a goal closed a few lines above wins on the same day.
    if (goals->IsGoalClosed(kWealth)) WinMission(kSuccess);
}
