#pragma once
// The mission's objectives, shown in groups. The objectives, their timers and the goals page are
// filled in by the missions work; this holds the life cycle the game root drives.

#include <string>
#include <vector>

class SArc;

class Goal {
public:
    virtual ~Goal() = default;
    int id = -1;
};

class GoalGroup {
public:
    std::string text;
    int goals[4] = {-1, -1, -1, -1};
    float countdown = 0.0f;
};

class GoalList {
public:
    GoalList();  // registers the global
    ~GoalList(); // deletes goals and groups, clears the global
    GoalList(const GoalList&) = delete;
    GoalList& operator=(const GoalList&) = delete;

    // Per tick: goal timers.
    void Tick() {}
    // Per day: the groups' countdowns.
    void CountDownGroups() {}
    // Deletes every goal and group (a new mission).
    void Clear();
    void AddGroup(const std::string& text, int g0, int g1, int g2, int g3);
    void OpenLastGroup() { selectedGroup = int(groups.size()) - 1; }
    // The previous (-1) or next (+1) group, staying within the list.
    void StepGroup(int step) {
        const int next = selectedGroup + step;
        if (next >= 0 && next < int(groups.size())) selectedGroup = next;
    }
    // The group the goals page should show: the selected one, else with fallback
    // the newest; -1 for none.
    int FindGroupToShow(bool fallback) const {
        if (selectedGroup >= 0 && selectedGroup < int(groups.size())) return selectedGroup;
        return fallback && !groups.empty() ? int(groups.size()) - 1 : -1;
    }

    std::vector<Goal*> goals;       // owned
    std::vector<GoalGroup*> groups; // owned
    int selectedGroup = -1;
};

GoalList* GetGoalList();
