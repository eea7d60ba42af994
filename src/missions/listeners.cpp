/*
 * Connects game events and measured figures to the goal list: a listener holds one objective's id,
 * title and closing message, and marks the goal done when its condition is met. Some conditions
 * arrive as events, such as a building placed or a camp set up, while the trackers compare a
 * statistic or counter with a target when checked. The trackers share one helper that ignores
 * goals not currently open. Follow-up goals are added as a group that carries the listener's
 * message and its list of buildings.
 */
#include "missions/listeners.h"

#include "core/text_format.h"
#include "economy/goods.h"
#include "missions/goal_list.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "world/game_stats.h"
#include "world/player.h"
#include "world/game.h"
#include "world/game_type.h"

namespace {

// The tracker step: nothing before the goal is added or after it closed; the value is truncated
// through a float like every statistic shown.
void Track(int objective, float value, int target) {
    // LResTracker has no test of its own and relies on this one to leave a closed or not yet added
    // goal alone.
    GoalList* goals = GetGoalList();
    if (!goals || !goals->IsGoalOpen(objective)) return;
    const int have = int(float(value));
    // Progress is recorded on every check while the goal is open; the goal is closed only when
    // SetProgress returns true.
    if (Goal::SetProgress(have, target, objective)) goals->SetGoalState(objective, true);
}

} // namespace

ScenarioListener::ScenarioListener(int objective_, std::string name_, std::string message_)
    : objective(objective_), name(std::move(name_)), message(std::move(message_)) {}

// Returns the listener so calls can be chained straight onto its construction. Types are kept in
// call order, and repeats are not filtered out.
ScenarioListener* ScenarioListener::ListBuilding(int buildingType) {
    buildings.push_back(buildingType);
    return this;
}

// A group has four goal slots; the last two are always passed as -1 here. The building lines are
// added only if a group comes back.
void ScenarioListener::OpenNextGoals(int next1, int next2) const {
    GoalList* goals = GetGoalList();
    if (!goals) return;
    if (GoalGroup* group = goals->AddGroup(message, next1, next2, -1, -1))
        group->AddBuildingLines(buildings);
}

// --- LBuild

LBuild::LBuild(int objective_, int type, const std::string& name_, const std::string& message_,
               int n1, int n2)
    : ScenarioListener(objective_, name_, message_), buildingType(type), next1(n1), next2(n2) {}

void LBuild::OnEvent(int event, int argument) {
    // The argument is read as a building type only after the event has been matched, since other
    // events may use it for something else.
    if (event != EVENT_BUILDING_PLACED || argument != buildingType) return;
    if (GoalList* goals = GetGoalList()) goals->SetGoalState(objective, true);
}

// Unlocks the very type that OnEvent waits for, so the goal can be met once it is active.
void LBuild::OnActivate() {
    if (TechTree* tree = GetTechTree()) tree->UnlockBuildingType(buildingType);
}

// --- LResTracker

LResTracker::LResTracker(int objective_, int good, int target_, const std::string& prefix,
                         const std::string& message_, int n1, int n2)
    : ScenarioListener(objective_, {}, message_),
      statistic(good + 21),
      target(target_),
      next1(n1),
      next2(n2) {
    // The title is put together in the body because GoodName can return null, and appending a null
    // pointer to a string is undefined; an unknown good leaves that part empty.
    const char* goodName = GoodName(good);
    name = prefix + GroupedNumberText(target) + " " + (goodName ? goodName : "") + ".";
}

void LResTracker::Check() { Track(objective, GetGameStats().Get(statistic), target); }

// --- LTracker

LTracker::LTracker(int objective_, Counter counter_, int target_, const std::string& prefix,
                   const std::string& suffix, const std::string& message_, int n1, int n2)
    : ScenarioListener(objective_, prefix + GroupedNumberText(target_) + suffix, message_),
      counter(counter_),
      target(target_),
      next1(n1),
      next2(n2) {}

// No counter is set in this form, so Check falls back to the statistic.
LTracker::LTracker(int objective_, int statistic_, int target_, const std::string& prefix,
                   const std::string& suffix, const std::string& message_, int n1, int n2)
    : ScenarioListener(objective_, prefix + GroupedNumberText(target_) + suffix, message_),
      statistic(statistic_),
      target(target_),
      next1(n1),
      next2(n2) {}

void LTracker::Check() {
    GoalList* goals = GetGoalList();
    if (!goals || !goals->IsGoalOpen(objective)) return; // the counter runs only while it matters
    // A counter takes precedence over the statistic. Its result passes through a float, which
    // holds whole numbers exactly up to 16,777,216, so a target of 1,000,000 is still compared
    // exactly.
    Track(objective, counter ? float(counter()) : GetGameStats().Get(statistic), target);
}

// --- LPlaceTown

LPlaceTown::LPlaceTown(int objective_, int site_, int marker_, const std::string& message_,
                       int next_)
    : ScenarioListener(objective_, "Setup camp at the marked site.", message_),
      site(site_),
      marker(marker_),
      next(next_) {}

void LPlaceTown::OnEvent(int event, int argument) {
    // Both events below carry a cell, and one at any other cell is ignored.
    if (argument != site) return;
    GoalList* goals = GetGoalList();
    if (!goals) return;
    if (event == EVENT_CAMP_SET_UP) {
        // Setting up the camp closes the goal, while the settler event handled below only adds the
        // next goal with its message; neither branch does the other's work.
        goals->SetGoalState(objective, true);
    } else if (event == EVENT_SETTLER_MADE_CAMP) {
        if (GoalGroup* group = goals->AddGroup(message, next, -1, -1, -1))
            group->AddBuildingLines(buildings);
    }
}

void LPlaceTown::OnActivate() { MarkerOn(marker); }

// Undoes the marker switched on in OnActivate, then pays the bonus. The marker is cleared first
// and does not depend on a human player being found.
void LPlaceTown::OnDone() {
    MarkerOff(marker);
    if (Player* human = GetPlayer(HUMAN_PLAYER))
        human->AddMoney(nullptr, PlaceTownBonus, LedgerTotal, "Bonus Capital");
}
