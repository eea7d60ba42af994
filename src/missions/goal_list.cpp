/*
 * Keeps the running mission's goals and message groups and carries them from waiting, through
 * open, to closed. AddGroup stores a group and raises pendingPass; the next Tick then runs
 * CountDownGroups, which opens the groups that are due, and Open turns their ids into goals
 * through AddGoal. SetGoalState later closes a goal and tells the scenario. The scenario hooks
 * called on the way may add goals or groups themselves, so flags and countdowns are changed before
 * such calls. Goal and GoalGroup reach the list through one global pointer, which must be
 * registered before missions use them.
 */
#include "missions/goal_list.h"

#include <algorithm>

#include "core/sarc.h"
#include "core/text_format.h"
#include "economy/building_type.h"
#include "economy/markup.h"
#include "missions/campaign_profile.h"
#include "missions/scenario.h"
#include "sound/sound_type.h"
#include "sound/ui_sound.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/information_panel.h"

namespace {

// Set by the default constructor only; a Detached list leaves it alone, so reading a saved game
// does not disturb the running one.
GoalList* g_goals = nullptr;
constexpr PanelPage kGoalsPage = PANEL_GOALS;
constexpr float kFadeSeconds = 5.0f;
// Group messages grow with every appended line and award; the archive's ordinary text limit is
// far too short for them, so they are read with a limit of their own (same bytes on disk).
constexpr int32_t kMaxGoalText = 1 << 16;
// Bounds three counts in the archive: goals, groups, and the ids inside one group.
constexpr int32_t kMaxGoals = 4096;

// Writes a byte count and then the bytes. On saving, a text over 65536 bytes is cut to its first
// 65536. On loading, the string must get its full size before Raw fills it, and it is then cut at
// the first zero byte.
void SerializeLongText(SArc& archive, std::string& text) {
    int32_t n = int32_t(std::min<size_t>(text.size(), size_t(kMaxGoalText)));
    archive.SerializeCount(&n, kMaxGoalText);
    if (archive.IsLoading()) text.assign(size_t(n), '\0');
    if (n > 0) archive.Raw(text.data(), 1, size_t(n));
    if (archive.IsLoading())
        text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
}

// Indexed by building category. The table has 12 entries, which is why BuildingInfoLine clamps the
// category to 0..11 before using it.
const char* const kCategoryKeywords[12] = {"HOUSING",  "ADMINISTRATION", "RESOURCES",  "INDUSTRY",
                                           "TRADE",    "VISITORS",       "RECREATION", "SPIRITUAL",
                                           "SECURITY", "HEALTH",         "CRIME",      ""};

} // namespace

GoalList* GetGoalList() { return g_goals; }

// Months have 30 days and years 360. With dayClock 400 and mission index 2: 400 % 30 + 1 = 11, 400
// / 30 = 13 gives month 2, and 1696 + 6 + 1 = 1703, so "11/2/1703". Without a game the day counts
// as 0.
std::string GetDateText() {
    const Game* game = GetGame();
    const int64_t d = game ? int64_t(game->dayClock) : 0;
    return IntToText(d % 30 + 1) + "/" + IntToText((d / 30) % 12 + 1) + "/" +
           IntToText(1696 + 3 * CurrentMissionIndex() + d / 360);
}

std::string BuildingInfoLine(int type) {
    // An unknown type gives an empty line. Icon and keyword come from the same clamped category:
    // category 3 takes icon 19 and "INDUSTRY".
    const BuildingType* b = GetBuildingType(type);
    if (!b) return {};
    const int category = std::clamp(b->Category, 0, 11);
    return "    <#ED7>" + b->Name + "     $" + MoneyText(b->Cost) + "<#>     " +
           PoundIconTag(category + 16) + " <#888>" + kCategoryKeywords[category] + "<#>";
}

// --- Goal

bool Goal::SetProgress(int have, int need, int id) {
    // Only the text changes here; the goal stays open until the caller passes the true result on
    // to SetGoalState. A missing goal gives false even when have reaches need.
    GoalList* list = GetGoalList();
    Goal* g = list ? list->FindGoal(id) : nullptr;
    if (!g) return false;
    g->progress = "(" + GroupedNumberText(have) + "/" + GroupedNumberText(need) + ")";
    return have >= need;
}

// --- GoalGroup

void GoalGroup::Open() {
    // A group opens once; later calls must not change its date or replay the sound.
    if (countdown < 0) return;
    date = GetDateText();
    // Marked as opened before any goal is added, so mission code run by AddGoal that leads back
    // here finds the group already open.
    countdown = -1;
    GoalList* list = GetGoalList();
    const std::vector<int> ids = goalIds; // adding a goal may run mission code that adds groups
    if (list)
        for (int id : ids) list->AddGoal(id);
    RequestUISound(SOUND_GROUP);
    if (list) list->secondsSinceChange = 0.0f;
}

GoalGroup* GoalGroup::AddText(const std::string& text) {
    message += "\n\n" + text;
    return this;
}

// The value -1 stands for no building and adds nothing, so callers can pass an optional type
// straight through.
GoalGroup* GoalGroup::AddBuildingLine(int type) {
    if (type != -1) message += "\n\n" + BuildingInfoLine(type);
    return this;
}

GoalGroup* GoalGroup::AddBuildingLines(const std::vector<int>& types) {
    for (int t : types) AddBuildingLine(t);
    return this;
}

// --- GoalList

GoalList::GoalList() { g_goals = this; }

// Only the vectors' contents change hands, so each list owns, and later deletes, what it received.
// The global pointer is untouched: the game's list stays registered.
void GoalList::SwapSavedState(GoalList& other) {
    goals.swap(other.goals);
    groups.swap(other.groups);
    std::swap(showOnMenuClose, other.showOnMenuClose);
    std::swap(selectedGroup, other.selectedGroup);
    // The huge value reads as "no recent change", and a pass requested for the old groups must not
    // count down the new ones.
    secondsSinceChange = other.secondsSinceChange = 1e9f;
    pendingPass = other.pendingPass = false;
}

GoalList::~GoalList() {
    Clear();
    // The test keeps a dying list from unregistering another one that has taken its place.
    if (g_goals == this) g_goals = nullptr;
}

// Frees the objects, so pointers from FindGoal, CurrentGroup or AddGroup are dead afterwards. The
// selection is reset because its index no longer refers to a group.
void GoalList::Clear() {
    for (Goal* g : goals) delete g;
    goals.clear();
    for (GoalGroup* g : groups) delete g;
    groups.clear();
    selectedGroup = -1;
}

// AddGoal refuses an id already present, so the first match is enough. The list keeps ownership of
// the result.
Goal* GoalList::FindGoal(int id) const {
    for (Goal* g : goals)
        if (g->id == id) return g;
    return nullptr;
}

bool GoalList::IsGoalOpen(int id) const {
    const Goal* g = FindGoal(id);
    return g && g->state == GOAL_OPEN;
}

// Failed counts as closed as well as done. For a goal never added both this and IsGoalOpen are
// false, so one is not the opposite of the other.
bool GoalList::IsGoalClosed(int id) const {
    const Goal* g = FindGoal(id);
    return g && g->state != GOAL_OPEN;
}

// Waiting groups are searched too, so the result may be a group that has not opened. Goals added
// without a text belong to no group and give -1.
int GoalList::FindGroupOfGoal(int id) const {
    for (size_t i = 0; i < groups.size(); ++i) {
        const auto& ids = groups[i]->goalIds;
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) return int(i);
    }
    return -1;
}

GoalGroup* GoalList::CurrentGroup() const {
    // The index may come from a save, so its range is checked here on use.
    if (selectedGroup < 0 || selectedGroup >= int(groups.size())) return nullptr;
    return groups[size_t(selectedGroup)];
}

// A failed goal adds nothing: two open, one done and one failed give 0.5 + 0.5 + 1 + 0 = 2. The
// sum is not divided by the number of goals.
float GoalList::WeightedProgress() const {
    float sum = 0.0f;
    for (const Goal* g : goals)
        sum += g->state == GOAL_OPEN ? 0.5f : g->state == GOAL_DONE ? 1.0f : 0.0f;
    return sum;
}

int GoalList::FindGroupToShow(bool fallback) const {
    int lastOpened = -1;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (!groups[i]->IsOpened()) continue;
        if (!groups[i]->viewed) return int(i);
        lastOpened = int(i);
    }
    return fallback ? lastOpened : -1;
}

// A known id is ignored even if its goal is closed; ReopenGoal is the way back. The goal joins the
// list before ObjectiveActivated runs, so the scenario can already find it.
void GoalList::AddGoal(int id) {
    if (HasGoal(id)) return;
    auto* g = new Goal;
    g->id = id;
    if (const Scenario* s = GetCurrentScenario()) g->title = s->ObjectiveText(id);
    goals.push_back(g);
    SetGameSpeed(1); // a new objective is never missed at high speed
    if (Scenario* s = GetCurrentScenario()) s->ObjectiveActivated(id);
}

void GoalList::SetGoalState(int id, bool done) {
    // A goal achieved before it was given is added first, so it still appears in the list and is
    // reported.
    if (!HasGoal(id)) AddGoal(id);
    Goal* g = FindGoal(id);
    // Closed goals stop here, so a repeated call neither reports twice nor turns done into failed.
    if (!g || g->state != GOAL_OPEN) return;
    g->state = done ? GOAL_DONE : GOAL_FAILED;
    if (Scenario* s = GetCurrentScenario()) s->ObjectiveDone(id);
    // The scenario has heard of both outcomes by now; the profile, the timer and the sound are for
    // success alone.
    if (!done) return;
    if (CampaignProfile* p = GetCampaignProfile()) p->OnObjectiveDone(id);
    secondsSinceChange = 0.0f;
    RequestUISound(SOUND_GOAL);
}

void GoalList::ReopenGoal(int id) {
    if (Goal* g = FindGoal(id)) g->state = GOAL_OPEN;
}

GoalGroup* GoalList::AddGroup(const std::string& text, int id1, int id2, int id3, int id4) {
    // Raised even when the text is empty. The caller may still set the returned group's countdown,
    // since the pass waits for a later Tick.
    pendingPass = true;
    const int ids[4] = {id1, id2, id3, id4};
    if (text.empty()) {
        for (int id : ids)
            if (id != -1) AddGoal(id);
        return nullptr;
    }
    auto* group = new GoalGroup;
    group->message = text;
    for (int id : ids)
        if (id != -1) group->goalIds.push_back(id);
    groups.push_back(group);
    return group;
}

// Opening comes before counting, so a countdown of 1 drops to 0 in this pass and opens in the
// next. Opened groups hold -1 and are skipped by the second loop.
void GoalList::CountDownGroups() {
    // Opening a group can run mission code that appends groups; index so the vector may grow.
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i]->countdown == 0) groups[i]->Open();
    for (GoalGroup* g : groups)
        if (g->countdown >= 0) g->countdown -= 1;
}

void GoalList::ShowGoalsPage() const { ShowInformationPanel(kGoalsPage); }

// Opens the newest group at once, even with days left on its countdown.
void GoalList::OpenLastGroup() {
    if (groups.empty()) return;
    selectedGroup = int(groups.size()) - 1;
    groups.back()->Open();
    ShowGoalsPage();
}

void GoalList::SelectGroupOfGoal(int id) {
    const int g = FindGroupOfGoal(id);
    if (g < 0) return;
    selectedGroup = g;
    ShowGoalsPage();
}

void GoalList::StepGroup(int direction) {
    const int count = int(groups.size());
    if (count == 0) return;
    // Without a valid selection the search starts from the last group.
    int at = selectedGroup >= 0 && selectedGroup < count ? selectedGroup : count - 1;
    const int step = direction < 0 ? -1 : direction > 0 ? 1 : 0;
    // Tries each other group once, skipping those still waiting; if none is open, the selection
    // stays.
    for (int n = 1; n < count; ++n) {
        // The second modulo keeps the index positive: at 0 with step -1 and 5 groups, (-1 + 5) % 5
        // = 4.
        at = ((at + step) % count + count) % count;
        if (groups[size_t(at)]->IsOpened()) {
            selectedGroup = at;
            ShowGoalsPage();
            return;
        }
    }
}

void GoalList::Tick() {
    if (pendingPass) {
        // Cleared before the pass, so an AddGroup made while groups open asks for another pass
        // next frame.
        pendingPass = false;
        CountDownGroups();
    }
    const float seconds = GetFrameSeconds();
    // An open goal is held at 0, so a reopened one starts its fade afresh when it closes again.
    for (Goal* g : goals)
        g->fade = g->state == GOAL_OPEN ? 0.0f : std::min(kFadeSeconds, g->fade + seconds);
    secondsSinceChange += seconds;
}

// One routine both saves and loads, so the order of the calls is the layout on disk; changing it
// makes existing saves unreadable.
void GoalList::Serialize(SArc& archive) {
    if (archive.IsLoading()) Clear();
    int32_t goalCount = int32_t(goals.size());
    archive.SerializeCount(&goalCount, kMaxGoals);
    for (int32_t i = 0; i < goalCount && !archive.Failed(); ++i) {
        Goal* g = archive.IsLoading() ? new Goal : goals[size_t(i)];
        // The new goal joins the list before its fields are read, so Clear can free it if reading
        // fails.
        if (archive.IsLoading()) goals.push_back(g);
        archive.Serialize4(&g->id);
        archive.Serialize4(&g->state);
        SerializeLongText(archive, g->title);
        SerializeLongText(archive, g->progress);
        archive.Serialize4(&g->fade);
        archive.Serialize4(&g->noticeX);
        archive.Serialize4(&g->noticeY);
    }
    int32_t groupCount = int32_t(groups.size());
    archive.SerializeCount(&groupCount, kMaxGoals);
    for (int32_t i = 0; i < groupCount && !archive.Failed(); ++i) {
        GoalGroup* g = archive.IsLoading() ? new GoalGroup : groups[size_t(i)];
        if (archive.IsLoading()) groups.push_back(g);
        archive.SerializeBool(&g->viewed);
        SerializeLongText(archive, g->date);
        SerializeLongText(archive, g->message);
        archive.Serialize4(&g->countdown);
        int32_t ids = int32_t(g->goalIds.size());
        archive.SerializeCount(&ids, kMaxGoals);
        // The ids need their slots first, because the loop below reads into the vector's elements.
        if (archive.IsLoading()) g->goalIds.assign(size_t(ids), -1);
        for (int& id : g->goalIds) archive.Serialize4(&id);
        archive.Serialize4(&g->noticeX);
        archive.Serialize4(&g->noticeY);
    }
    archive.SerializeBool(&showOnMenuClose);
    archive.Serialize4(&selectedGroup);
    // A load that fails part way leaves an empty list instead of a half-filled one.
    if (archive.IsLoading() && archive.Failed()) Clear();
}
