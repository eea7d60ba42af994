// Mission 6: fifty years of mining rights in a gold-bearing range.
#include "core/text_format.h"
#include <cassert>

#include "economy/building_type.h"
#include "economy/goods.h"
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/levels_middle.h"
#include "missions/listeners.h"
#include "world/game.h"

namespace {

// Turns the human side's gold sales into a ladder of four goals that must be climbed before the
// mining rights run out. UpdateDaily closes each gold goal as its target is met, opens the next
// one, and then hands over to CheckEnd, which alone decides the result. The top target wins at
// once; otherwise the first target decides between victory and defeat when time is up. Tools, the
// camel yard, bandits and rivals are side goals that CheckEnd does not look at.
enum : int {
    kMine50 = 0,
    kMine100 = 1,
    kMine200 = 2,
    kMine500 = 3,
    kDeadline = 4,
    kCamelYardGoal = 5,
    kTools250 = 6,
    kNoBandits = 7,
    kNoRivals = 8,
};

} // namespace

void SLevelTheGoldenApple::SetupObjectives() {
    AddUnlockPair(kCamelYardGoal, BT_CamelYard);
    AddListener(new LBuild(kCamelYardGoal, BT_CamelYard, "Build a Camel Yard to rear Camels.", {}));
    AddListener(new LResTracker(kTools250, GoodTools, 250, "Manufacture ", {}));
}

void SLevelTheGoldenApple::Begin() {
    TuneSupplyMarkets(2.0f, GoodGold, 1.5f, 20.0f);
    SetupFaction(0);
    SetupFaction(1);
    if (GoalList* goals = GetGoalList())
        goals->AddGroup(
            "You have been granted mining rights to this mountain range for 50 years.\n\n"
            "Take hold of the situation and mine as much as you can before time runs "
            "out!",
            kMine50, kDeadline);
}

std::string SLevelTheGoldenApple::ObjectiveText(int objective) const {
    // The ids 0 to 3 double as indexes into kGoldTargets, here and in UpdateDaily, so the four
    // gold goals must stay first in the enum and in the order of that table.
    if (objective >= kMine50 && objective <= kMine500)
        return "Mine $" + MoneyText(float(kGoldTargets[objective])) + " of Gold Bullion";
    // The year shown moves with the mission's place in the campaign: an index of 5 gives 1746 + 15
    // = 1761. CheckEnd does not use this figure; it compares YearsPassed() with kYearsOfRights, so
    // the two must be kept in step.
    if (objective == kDeadline)
        return "Complete mining by end of " + IntToText(1746 + 3 * CurrentMissionIndex());
    if (objective == kNoBandits) return "Defeat all Bandit Camps";
    if (objective == kNoRivals) return "Defeat all other Factions";
    return Scenario::ObjectiveText(objective);
}

void SLevelTheGoldenApple::UpdateDaily() {
    Scenario::UpdateDaily();
    GoalList* goals = GetGoalList();
    const Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    if (!goals) return;
    const int gold = int(HumanIndustrySales(GoodGold));
    // The first step stands apart from the loop below because it opens a group with its own
    // message and two goals, the next gold target and the tools.
    if (goals->IsGoalOpen(kMine50) && Goal::SetProgress(gold, kGoldTargets[0], kMine50)) {
        goals->SetGoalState(kMine50, true);
        goals->AddGroup(
            "Good work in the mines Governor, our Gold levels are rising well.\n\n"
            "Our Mines consume a large amount of Tools. You can Upgrade your "
            "Workshops to produce Tools to supply them.",
            kMine100, kTools250);
    }
    // Closing one target adds the goal with the next id, which works because the ids are
    // consecutive. Going upwards lets a large jump in sales be tested against the newly added goal
    // in the same pass.
    for (int id : {kMine100, kMine200}) {
        if (goals->IsGoalOpen(id) && Goal::SetProgress(gold, kGoldTargets[id], id)) {
            goals->SetGoalState(id, true);
            goals->AddGoal(id + 1);
        }
    }
    // The last target stays out of the loop because id + 1 would be kDeadline, which is not a gold
    // goal.
    if (goals->IsGoalOpen(kMine500) && Goal::SetProgress(gold, kGoldTargets[3], kMine500))
        goals->SetGoalState(kMine500, true);
    // The camel hint comes once sales pass half of the first target, and so before that first goal
    // can close.
    if (gold > kGoldTargets[0] / 2)
        AddHint(PlanHint("Your Caravans employ a large stock of Camels, and must be continually "
                         "replenished as Camels are retired.\n\nAt the moment you rely on "
                         "imported animals, but you could save money by rearing Camels in your "
                         "own Towns.\n\n<i1>Obtain the Camel Yard Plans from the <#ED7>Upgrade "
                         "Page "),
                kCamelYardGoal);
    // The closed test stops the state from being set again on each later day that the camp list
    // stays empty.
    if (!goals->IsGoalClosed(kNoBandits) && game->camps.empty())
        goals->SetGoalState(kNoBandits, true);
    if (!goals->IsGoalClosed(kNoRivals) && LivingRivalCount() == 0)
        goals->SetGoalState(kNoRivals, true);
    // Runs last so that it sees the goals closed during this same update.
    CheckEnd();
}

void SLevelTheGoldenApple::CheckEnd() {
    const Game* game = GetGame();
    GoalList* goals = GetGoalList();
    assert(game); // a mission's script runs inside its game
    // Once the mission has a result, later daily updates leave here, so a win cannot be followed
    // by a loss when the years run out.
    if (!goals || game->missionState != MISSION_RUNNING) return;
    // Tested before the time limit, so reaching the top target on the very day the rights expire
    // still earns the full victory.
    if (goals->IsGoalClosed(kMine500)) {
        goals->SetGoalState(kDeadline, true);
        WinMission(
            "MISSION SUCCESS!\n\nCongratulations Governor - you have this region well under "
            "control.\n\nOur gold reserves are now well stocked and will enable "
            "colonisation far afield.\n\n");
    } else if (YearsPassed() > kYearsOfRights) {
        // Time is up, and the first gold target is enough for a lesser win; the second and third
        // make no difference to the result.
        if (goals->IsGoalClosed(kMine50)) {
            goals->SetGoalState(kDeadline, true);
            WinMission(
                "MISSION SUCCESS!\n\nCongratulations Governor - your Gold mines are "
                "working well.\n\n");
        } else {
            goals->SetGoalState(kDeadline, false);
            LoseMission(
                "MISSION FAILED!\n\nYou have failed to meet your objectives in "
                "time.\n\nGAME OVER");
        }
    }
}
