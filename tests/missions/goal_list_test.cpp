/*
 * Tests the goal list and its groups directly, calling their methods by hand instead of playing a
 * mission. Each test takes the list from the fixture's world and drives it through goal states,
 * countdown passes, progress texts, selection or a save and load. The fixture puts its own
 * scenario object into the game for the length of a test, so it has to be taken out again before
 * the fixture goes.
 */
#include <gtest/gtest.h>

#include "core/sarc.h"
#include "economy/markup.h"
#include "mission_fixture.h"

namespace {

using namespace missiontest;

class GoalListTest : public MissionWorld {
protected:
    void SetUp() override {
        MissionWorld::SetUp();
        // The first test looks up its objective points under this same index.
        GetGame()->missionIndex = 7;
        GetGame()->scenario = &unscripted;
    }
    void TearDown() override {
        // The scenario is a member of this fixture, so the game must not keep its address once the
        // fixture is destroyed. A different scenario set meanwhile is left alone.
        if (GetCurrentScenario() == &unscripted) GetGame()->scenario = nullptr;
        MissionWorld::TearDown();
    }
    Unscripted unscripted;
};

TEST_F(GoalListTest, WeightedProgressAndStates) {
    GoalList& g = Goals();
    for (int id : {0, 1, 2, 3}) g.AddGoal(id);
    g.SetGoalState(2, true);
    g.SetGoalState(3, false);
    // At this point goals 0 and 1 are open, 2 is done and 3 has failed.
    EXPECT_FLOAT_EQ(g.WeightedProgress(), 2.0f);
    g.SetGoalState(2, false);
    EXPECT_EQ(g.FindGoal(2)->state, GOAL_DONE) << "a done goal cannot fail";
    EXPECT_EQ(g.FindGoal(0)->title, "Objective: 0");
    EXPECT_EQ(Profile().ObjectivePoints(7), 2) << "only the done goal reached the profile";
    g.SetGoalState(9, true); // a goal never shown is created and closed
    EXPECT_TRUE(g.IsGoalClosed(9));
}

TEST_F(GoalListTest, GroupsOpenAfterTheirCountdown) {
    GoalList& g = Goals();
    GoalGroup* now = g.AddGroup("Now", 0, -1, -1, -1);
    GoalGroup* later = g.AddGroup("Later", 1, 2, -1, -1);
    // Set before the first pass, or the group would open together with "Now". A countdown of 3
    // keeps it closed for three passes: one in the first Tick and two in the loop below, which
    // therefore counts from 2.
    later->countdown = 3;
    EXPECT_EQ(later->goalIds, (std::vector<int>{1, 2}));
    g.Tick(); // the pass AddGroup asked for
    EXPECT_TRUE(now->IsOpened());
    EXPECT_EQ(now->date, GetDateText());
    EXPECT_TRUE(g.HasGoal(0));
    EXPECT_FALSE(later->IsOpened());
    g.Tick();
    EXPECT_FALSE(later->IsOpened()) << "only one requested pass";
    for (int day = 2; day <= 3; ++day) {
        g.CountDownGroups();
        EXPECT_FALSE(later->IsOpened()) << day;
    }
    g.CountDownGroups(); // the fourth pass after it was made
    EXPECT_TRUE(later->IsOpened());
    EXPECT_TRUE(g.HasGoal(1) && g.HasGoal(2));

    EXPECT_EQ(g.AddGroup("", 3, -1, -1, -1), nullptr);
    EXPECT_TRUE(g.HasGoal(3)) << "no text: the goal is added at once";
    EXPECT_EQ(g.groups.size(), 2u);
}

TEST_F(GoalListTest, ProgressTextsSelectionAndStepping) {
    GoalList& g = Goals();
    EXPECT_FALSE(Goal::SetProgress(5, 10, 4)) << "no such goal";
    g.AddGoal(4);
    // The result tells whether the amount has reached the target: 1500 of 1000 has, 999 of 1000
    // has not.
    EXPECT_TRUE(Goal::SetProgress(1500, 1000, 4));
    EXPECT_EQ(g.FindGoal(4)->progress, "(1,500/1,000)");
    EXPECT_FALSE(Goal::SetProgress(999, 1000, 4));

    for (const char* t : {"a", "b", "c"}) g.AddGroup(t, -1, -1, -1, -1);
    g.groups[1]->countdown = 5; // waiting
    g.Tick();
    EXPECT_EQ(g.FindGroupToShow(false), 0);
    g.groups[0]->viewed = g.groups[2]->viewed = true;
    EXPECT_EQ(g.FindGroupToShow(false), -1);
    // With every open group viewed, true still yields one to show, here the last.
    EXPECT_EQ(g.FindGroupToShow(true), 2);
    g.selectedGroup = 0;
    g.StepGroup(5);
    EXPECT_EQ(g.selectedGroup, 2) << "the waiting group is skipped";
    g.StepGroup(1);
    EXPECT_EQ(g.selectedGroup, 0) << "wraps around";
}

TEST_F(GoalListTest, SavedAndLoadedWithLongMessages) {
    GoalList& g = Goals();
    g.AddGoal(1);
    g.SetGoalState(1, true);
    Goal::SetProgress(3, 4, 1);
    // No Tick follows, so the group never opens and goal 5 stays out of the list: the load must
    // find one goal, yet both ids in the group.
    GoalGroup* group = g.AddGroup(std::string(3000, 'x'), 1, 5, -1, -1);
    group->viewed = true;
    group->noticeX = 12.5f;
    g.showOnMenuClose = true;
    g.selectedGroup = 0;
    auto save = SArc::ForMemorySave();
    g.Serialize(*save);
    ASSERT_TRUE(save->Close());
    // Emptied first, so that what is checked below can only come from the saved bytes.
    g.Clear();
    const std::string saved = save->Bytes();
    auto load = SArc::ForMemoryLoad(std::vector<uint8_t>(saved.begin(), saved.end()));
    g.Serialize(*load);
    ASSERT_FALSE(load->Failed());
    ASSERT_EQ(g.goals.size(), 1u);
    EXPECT_EQ(g.goals[0]->state, GOAL_DONE);
    EXPECT_EQ(g.goals[0]->progress, "(3/4)");
    ASSERT_EQ(g.groups.size(), 1u);
    EXPECT_EQ(g.groups[0]->message.size(), 3000u);
    EXPECT_EQ(g.groups[0]->goalIds, (std::vector<int>{1, 5}));
    EXPECT_FLOAT_EQ(g.groups[0]->noticeX, 12.5f);
    EXPECT_TRUE(g.groups[0]->viewed);
    EXPECT_TRUE(g.showOnMenuClose);
    EXPECT_EQ(g.selectedGroup, 0);

    // A damaged count leaves an empty list, not a half-read one.
    std::vector<uint8_t> bytes(saved.begin(), saved.end());
    // The list is still full from the good load, so finding it empty also shows that a failed load
    // keeps none of the old goals.
    bytes[0] = 0xFF;
    auto bad = SArc::ForMemoryLoad(bytes);
    g.Serialize(*bad);
    EXPECT_TRUE(bad->Failed());
    EXPECT_TRUE(g.goals.empty() && g.groups.empty());
}

TEST_F(GoalListTest, BuildingLinesNameTypeCostAndCategory) {
    GoalGroup* group = Goals().AddGroup("Build", -1, -1, -1, -1);
    // The -1 adds no line; type 1 gives the only one, placed after a blank line below the group's
    // own text.
    group->AddBuildingLines({1, -1});
    EXPECT_EQ(group->message, "Build\n\n    <#ED7>Cottage     $300<#>     " + PoundIconTag(16) +
                                  " <#888>HOUSING<#>");
}

} // namespace
