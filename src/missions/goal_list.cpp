#include "missions/goal_list.h"

namespace {
GoalList* g_goals = nullptr;
}

GoalList::GoalList() { g_goals = this; }

GoalList::~GoalList() {
    Clear();
    if (g_goals == this) g_goals = nullptr;
}

void GoalList::Clear() {
    for (Goal* g : goals) delete g;
    goals.clear();
    for (GoalGroup* g : groups) delete g;
    groups.clear();
    selectedGroup = -1;
}

void GoalList::AddGroup(const std::string& text, int g0, int g1, int g2, int g3) {
    auto* group = new GoalGroup;
    group->text = text;
    group->goals[0] = g0;
    group->goals[1] = g1;
    group->goals[2] = g2;
    group->goals[3] = g3;
    groups.push_back(group);
}

GoalList* GetGoalList() { return g_goals; }
