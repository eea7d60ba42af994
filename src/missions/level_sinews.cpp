// Mission 14: the Mongolians hold this land with a war chest; the only task is to defeat every
// rival faction, by a deadline for the bonus.
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/levels_late.h"
#include "world/game.h"
#include "world/player.h"

namespace {
// Makes the defeat of the rival factions the sole way to win, and gives one of them extra money at
// the start. UpdateDaily checks for surviving rivals, closes the goal and declares the victory in
// one pass.
constexpr int kDefeatRivals = 0;
constexpr int kBonus = 1;
constexpr int kWarChest = 40000;
} // namespace

// Takes the goal id as a parameter and does nothing without a goal list or when the goal is
// already closed.
void CloseWhenNoRivalsLeft(int goal) {
    GoalList* goals = GetGoalList();
    if (goals && !goals->IsGoalClosed(goal) && LivingRivalCount() == 0)
        goals->SetGoalState(goal, true);
}

// An index of 13 gives 55 - 39 = 16.
void SLevelSinews::SetupObjectives() { SetBonusObjective(kBonus, 55 - 3 * CurrentMissionIndex()); }

void SLevelSinews::Begin() {
    LoadMissionLayout("Outlines/Sinews.txt");
    // The cast yields null when player 2 is absent or not computer-run, and the war chest is then
    // skipped. Coming after the layout is loaded, it replaces any wealth set there.
    if (auto* rival = dynamic_cast<PlayerAI*>(GetPlayer(2))) rival->wealth = kWarChest;
    if (GoalList* goals = GetGoalList())
        goals->AddGroup(
            "The Mongolians have settled in this land.\n\nThis is not the time for "
            "diplomacy - eradicate them and seize their towns!",
            kDefeatRivals);
}

std::string SLevelSinews::ObjectiveText(int objective) const {
    if (objective == kDefeatRivals) return "Defeat the Mongolians";
    return Scenario::ObjectiveText(objective);
}

void SLevelSinews::UpdateDaily() {
    Scenario::UpdateDaily();
    GoalList* goals = GetGoalList();
    if (!goals) return;
    if (!goals->HasGoal(kBonus)) goals->AddGoal(kBonus);
    // Has to precede the victory test, so that the last rival's fall wins the same day.
    CloseWhenNoRivalsLeft(kDefeatRivals);
    if (goals->IsGoalClosed(kDefeatRivals))
        WinMission(
            "MISSION SUCCESS!\n\nAfter a long and grueling fight you emerge "
            "victorious!\n\nYour talent for warfare is matched only by your skills as "
            "governor.");
}
