#pragma once
// The current mission's objectives as the player sees them.
//
// A Goal is one objective (its id is the mission's objective number) with a state: open, done or
// failed. A GoalGroup is a message for the player: when it opens it takes today's date and puts up
// to four goals into play. A group may wait a number of days first (its countdown), which is how
// missions pace their story: the daily pass counts the countdowns down, and every AddGroup asks for
// one extra pass at the start of the next frame's tick, so a group made with countdown 0 opens in
// the next frame and one given n days at the (n + 1)-th pass.
//
// Goals and groups are owned by the list, emptied by Game::Reset and by loading, and saved with the
// game. Closing a goal as done reports it to the scenario and to the campaign profile.

#include <string>
#include <vector>

class SArc;

enum GoalState : int { GOAL_OPEN = 0, GOAL_DONE = 1, GOAL_FAILED = 2 };

class Goal {
public:
    int id = -1;
    int state = GOAL_OPEN;
    std::string title;
    std::string progress; // "(have/need)" or empty
    float fade = 0.0f;    // seconds since the goal closed, up to 5
    float noticeX = 0.0f, noticeY = 0.0f;

    // Sets the progress text of goal id of the current list: true when have >= need; false when
    // the goal does not exist.
    static bool SetProgress(int have, int need, int id);
};

class GoalGroup {
public:
    bool viewed = false;
    std::string date;
    std::string message;
    int countdown = 0; // days left; -1 once opened
    std::vector<int> goalIds;
    float noticeX = 0.0f, noticeY = 0.0f;

    bool IsOpened() const { return countdown < 0; }
    void Open();
    // Appends "\n\n" and the text; the building lines append "\n\n" and BuildingInfoLine.
    GoalGroup* AddText(const std::string& text);
    GoalGroup* AddBuildingLine(int type);
    GoalGroup* AddBuildingLines(const std::vector<int>& types);
};

class GoalList {
public:
    GoalList(); // registers the global
    // A list apart from the game's (a saved game being read): never registered as the global.
    struct Detached {};
    explicit GoalList(Detached) {}
    ~GoalList(); // deletes goals and groups, clears the global
    GoalList(const GoalList&) = delete;
    GoalList& operator=(const GoalList&) = delete;

    Goal* FindGoal(int id) const;
    bool HasGoal(int id) const { return FindGoal(id) != nullptr; }
    bool IsGoalOpen(int id) const;
    bool IsGoalClosed(int id) const;
    int FindGroupOfGoal(int id) const;
    // The selected group; null when there is none.
    GoalGroup* CurrentGroup() const;
    // 0.5 per open goal, 1 per done goal.
    float WeightedProgress() const;
    // The first opened group not yet viewed; else with fallback the last opened one; else -1.
    int FindGroupToShow(bool fallback) const;

    void AddGoal(int id);
    void SetGoalState(int id, bool done);
    void ReopenGoal(int id);
    // With a text: a new waiting group of the text and the ids that are not -1. Without: the ids
    // are added at once and no group is made (null).
    GoalGroup* AddGroup(const std::string& text, int id1, int id2 = -1, int id3 = -1, int id4 = -1);
    void CountDownGroups();
    void OpenLastGroup();
    void SelectGroupOfGoal(int id);
    void StepGroup(int direction);
    // Per frame: the requested countdown pass, goal fading, the change timer.
    void Tick();
    // Deletes every goal and group (a new mission).
    void Clear();
    void Serialize(SArc& archive);
    // Exchanges the saved contents with another list (a loaded game taking over); the frame-only
    // timers restart.
    void SwapSavedState(GoalList& other);

    std::vector<Goal*> goals;        // saved; owned, in the order added
    bool showOnMenuClose = false;    // saved: open the last group when the menu closes
    int selectedGroup = -1;          // saved
    std::vector<GoalGroup*> groups;  // saved; owned, in the order added
    float secondsSinceChange = 1e9f; // frame-only
    bool pendingPass = false;        // frame-only: set by AddGroup, consumed by the next Tick

private:
    void ShowGoalsPage() const;
};

GoalList* GetGoalList();

// "    <#ED7>" name "     $" cost "<#>     " category icon " <#888>" category keyword "<#>".
std::string BuildingInfoLine(int type);
// The date of the day clock: "day/month/year".
std::string GetDateText();
