/*
 * Exercises the scenario framework apart from the missions' own scripts: bonus deadlines, faction
 * names, quotes, listeners, supply prices, the campaign's end page and the button highlights.
 * Listeners added to the scenario hear raised events or are polled by UpdateDaily, and finish
 * goals in the shared goal list. A finished goal with a message queues a group, whose next goals
 * arrive on the following Goals().Tick(); without a message the next goal opens at once. Many
 * steps therefore depend on whether an event, a daily update or a tick comes first.
 */
#include <gtest/gtest.h>

#include "core/random.h"
#include "economy/goods.h"
#include "economy/market.h"
#include "economy/supply_point.h"
#include "economy/town.h"
#include "mission_fixture.h"
#include "missions/listeners.h"
#include "render/render_map.h"
#include "world/game_stats.h"
#include "world/player.h"
#include "world/word_library.h"

namespace {

using namespace missiontest;

// The tracker polls a plain function without arguments, so the value it reports has to live
// outside the test body.
int g_counter = 0;
int Counter() { return g_counter; }

class ScenarioTest : public MissionWorld {
protected:
    void SetUp() override {
        MissionWorld::SetUp();
        // A real mission starts first to set up the world; that start also installs its own
        // scenario and goals, so both are replaced only afterwards.
        ASSERT_TRUE(StartMission(7, true, true));
        // The framework alone from here: the mission's own script stays out of these tests.
        Goals().Clear();
        GetGame()->scenario = &unscripted;
        s = GetCurrentScenario();
    }
    void TearDown() override {
        // The game points at a member of this fixture, so the pointer is dropped while the game
        // still exists. A test that started another mission has already replaced it, and that
        // scenario is left alone.
        if (GetCurrentScenario() == &unscripted) GetGame()->scenario = nullptr;
        MissionWorld::TearDown();
    }
    Unscripted unscripted;
    Scenario* s = nullptr;
};

TEST_F(ScenarioTest, BonusObjectiveFailsOnTheFirstDayAfterItsYear) {
    s->SetBonusObjective(5, -2); // 1696 + 21 - 2 = 1715
    EXPECT_EQ(s->bonusDeadline, 1715);
    EXPECT_EQ(s->ObjectiveText(5), "Complete Objectives before 1715. (Bonus)");
    // The deadline was fixed at 1715 when it was set, so changing the index moves only the
    // calendar. One year elapsed gives 1715, which is still in time; two give 1716, and the goal
    // fails.
    GetGame()->missionIndex = 6; // the calendar: 1714 + whole years elapsed
    game->lastYear = 1;
    Goals().AddGoal(5);
    s->UpdateDaily();
    EXPECT_TRUE(Goals().IsGoalOpen(5)) << "still open in 1715";
    game->lastYear = 2;
    s->UpdateDaily();
    EXPECT_EQ(Goals().FindGoal(5)->state, GOAL_FAILED);
    EXPECT_EQ(Profile().ObjectivePoints(7), 0);
}

TEST_F(ScenarioTest, FactionNamesColoursAndIndices) {
    EXPECT_EQ(s->FactionName(-1), "Neutral");
    EXPECT_EQ(s->FactionName(7), "Bandits");
    EXPECT_EQ(s->FactionName(9), "Unknown");
    EXPECT_EQ(s->FactionColour(7), (ScenarioColour{1.0f, 0.5f, 0.0f, 1.0f}));
    const ScenarioColour tribute = s->FactionColour(8);
    EXPECT_GT(tribute[0], 0.8f);
    EXPECT_GT(tribute[1], 0.7f);
    EXPECT_LT(tribute[2], 0.3f) << "tribute camps show yellow, as the mission texts say";
    EXPECT_EQ(s->FactionColour(-3), (ScenarioColour{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(FactionNameIndex("Rebels"), 11);
    EXPECT_EQ(FactionNameIndex("rebels"), -1);

    s->params.AI[0] = "Kashgar";
    // Faction slots are offset by two from the players: slot 0 sets up player 2 and slot 1 player
    // 3.
    s->SetupFaction(0);
    const Player* p = GetPlayer(2);
    EXPECT_FALSE(p->defeated);
    EXPECT_EQ(p->name, "Kashgar");
    EXPECT_EQ(p->nameIndex, 3);
    EXPECT_FLOAT_EQ(p->colour[0], 192.0f / 255.0f);
    s->params.AI[1].clear();
    s->SetupFaction(1);
    EXPECT_EQ(GetPlayer(3)->name, "Faction 1");
}

TEST_F(ScenarioTest, BriefingQuotePicksByKeyOrShowsTheCell) {
    WordLibrary::Get()->quotes = {"The well is deeper than the thirst.",
                                  "Salt keeps, gold spends."};
    // A part of a quote is enough to pick it, and upper or lower case does not matter.
    s->params.Quote = "gold SPENDS";
    EXPECT_EQ(s->BriefingQuote(), "Salt keeps, gold spends.");
    s->params.Quote = "Nobody said this.";
    EXPECT_EQ(s->BriefingQuote(), "Nobody said this.");
    s->params.Quote.clear();
    const std::string any = s->BriefingQuote();
    EXPECT_TRUE(any == WordLibrary::Get()->quotes[0] || any == WordLibrary::Get()->quotes[1]);
}

TEST_F(ScenarioTest, TheHumanDefeatedEndsTheMissionOnlyWhileItRuns) {
    const size_t groups = Goals().groups.size();
    s->OnEvent(EVENT_FACTION_DEFEATED, 0);
    EXPECT_EQ(game->missionState, MISSION_LOST);
    EXPECT_EQ(Goals().groups.size(), groups + 1);
    s->OnEvent(EVENT_FACTION_DEFEATED, 0);
    EXPECT_EQ(Goals().groups.size(), groups + 1) << "no second failure message";

    game->missionState = MISSION_RUNNING;
    EndMission(MISSION_WON);
    s->OnEvent(EVENT_FACTION_DEFEATED, 0);
    EXPECT_EQ(game->missionState, MISSION_WON);
    EXPECT_EQ(Goals().groups.size(), groups + 1) << "a won mission is not failed afterwards";
}

TEST_F(ScenarioTest, EachListenerCompletesItsGoalAndOpensTheNext) {
    // Goal 0 waits for building type 12, then shows its message and leads to goal 1.
    // ListBuilding(1) adds that building's info line below the message.
    s->AddListener(new LBuild(0, 12, "Build a Bazaar", "Well built.", 1))->ListBuilding(1);
    s->AddListener(new LResTracker(1, 4, 1000, "Manufacture ", "Sold.", 2));
    s->AddListener(new LTracker(2, 78, 1800000, "Achieve Wealth $", "", "", 3, -1));
    s->AddListener(new LTracker(3, Counter, 3, "Hold ", " towns.", "Held."));
    EXPECT_EQ(s->ObjectiveText(1), "Manufacture 1,000 Lamps.");
    EXPECT_EQ(s->ObjectiveText(2), "Achieve Wealth $1,800,000");

    // A tracker of a goal not yet added shows nothing, even with its target reached.
    GetGameStats().Set(25, 5000.0f);
    s->UpdateDaily();
    EXPECT_FALSE(Goals().HasGoal(1));

    Goals().AddGoal(0);
    EXPECT_EQ(Tree().Level(kBazaar), 0) << "activation offers the building";
    RaiseScenarioEvent(EVENT_BUILDING_PLACED, 11);
    EXPECT_TRUE(Goals().IsGoalOpen(0));
    RaiseScenarioEvent(EVENT_BUILDING_PLACED, 12);
    EXPECT_EQ(Goals().FindGoal(0)->state, GOAL_DONE);
    ASSERT_FALSE(Goals().groups.empty());
    EXPECT_EQ(Goals().groups.back()->message, "Well built.\n\n" + BuildingInfoLine(1));
    Goals().Tick(); // the group opens with goal 1: already met, it closes the same step
    EXPECT_EQ(Goals().FindGoal(1)->state, GOAL_DONE);
    EXPECT_EQ(Goals().FindGoal(1)->progress, "(5,000/1,000)");

    Goals().Tick(); // goal 2 arrives; 1999.9 of 2000 is not enough
    ASSERT_TRUE(Goals().IsGoalOpen(2));
    // Near 1.8 million a float moves in steps of 0.125, so this is stored as 1799999.875, still
    // short of the target.
    GetGameStats().Set(78, 1799999.9f);
    s->UpdateDaily();
    EXPECT_TRUE(Goals().IsGoalOpen(2));
    GetGameStats().Set(78, 1800000.0f);
    s->UpdateDaily();
    EXPECT_FALSE(Goals().IsGoalOpen(2));
    EXPECT_TRUE(Goals().IsGoalOpen(3)) << "no message: the next goal comes at once";
    g_counter = 3;
    s->UpdateDaily();
    EXPECT_EQ(Goals().FindGoal(3)->state, GOAL_DONE);
}

TEST_F(ScenarioTest, PlaceTownPaysAtTheOrderAndTalksWhenTheSettlersArrive) {
    // Marker 1 must exist before the goal is added, because opening the goal sets that marker's
    // flag.
    game->markers.resize(2);
    s->AddListener(new LPlaceTown(0, 40, 1, "You made it.", 1));
    Goals().AddGoal(0);
    EXPECT_EQ(game->markers[1].flag, 1);
    const float cash = GetPlayer(0)->GetCash();
    RaiseScenarioEvent(EVENT_CAMP_SET_UP, 41);
    EXPECT_TRUE(Goals().IsGoalOpen(0)) << "next to the site is not the site";
    RaiseScenarioEvent(EVENT_CAMP_SET_UP, 40);
    EXPECT_EQ(Goals().FindGoal(0)->state, GOAL_DONE);
    EXPECT_EQ(game->markers[1].flag, 0);
    EXPECT_FLOAT_EQ(GetPlayer(0)->GetCash(), cash + 50000.0f);
    EXPECT_FALSE(Goals().HasGoal(1));
    // The order to camp paid and closed goal 0; only the settlers' arrival queues the message,
    // with goal 1 waiting in its group.
    RaiseScenarioEvent(EVENT_SETTLER_MADE_CAMP, 40);
    ASSERT_FALSE(Goals().groups.empty());
    EXPECT_EQ(Goals().groups.back()->message, "You made it.");
    EXPECT_EQ(Goals().groups.back()->goalIds, std::vector<int>{1});
}

TEST_F(ScenarioTest, AListenerOutlivesTheTownItWatches) {
    GetRenderMap()->SetSize(10, 10);
    // The map and game take the town over: the daily pass below destroys it, so the test must not
    // delete it.
    auto* town = new Town;
    town->Owner = 0;
    GetRenderMap()->AddLocation(town, LOC_TOWN, 33);
    s->AddListener(new LPlaceTown(0, 33, 0, "Again.", -1));
    s->AddListener(new LTracker(
        1, +[] { return GetGame()->CountTowns(0); }, 2, "Hold ", "", ""));
    Goals().AddGoal(1);
    town->Level = TownLevelCamp; // a camp without buildings: the daily pass destroys it
    game->UpdateDaily();
    EXPECT_TRUE(game->towns.empty());
    RaiseScenarioEvent(EVENT_CAMP_SET_UP, 33); // the listener holds a cell, not the town
    // The test never added goal 0 itself, yet the event leaves it done: this listener does not
    // need its goal to be open first.
    EXPECT_EQ(Goals().FindGoal(0)->state, GOAL_DONE);
    EXPECT_EQ(Goals().FindGoal(1)->progress, "(0/2)");
    s->ResetLists(); // frees the listeners; nothing else pointed at them
    EXPECT_TRUE(s->Listeners().empty());
    // With the list empty the event has to pass without reaching the freed listeners.
    RaiseScenarioEvent(EVENT_CAMP_SET_UP, 33);
}

TEST_F(ScenarioTest, SupplyPricesFollowTheSeed) {
    GetRenderMap()->SetSize(8, 8);
    SupplyPoint* supply = GetRenderMap()->AddSupplyPoint(9);
    ASSERT_NE(supply, nullptr);
    const SupplyGood before = supply->market->goods[0];
    auto prices = [&] {
        std::vector<float> out;
        for (const SupplyGood& g : supply->market->goods) out.push_back(g.PriceFactor);
        return out;
    };
    GameSrand(77);
    s->RandomizeSupplyPrices();
    const std::vector<float> first = prices();
    EXPECT_FLOAT_EQ(first[0], 1.0f);
    EXPECT_FLOAT_EQ(first[3], 1.0f);
    EXPECT_FLOAT_EQ(supply->market->goods[0].SurplusSpan, before.SurplusSpan * 10.0f);
    for (int g = 1; g < GoodCount; ++g) {
        const float v = GoodBasePrice(g);
        const float f = first[size_t(g)];
        // The factor moves the price by a fixed amount, up 10 or down 5. At a base price of 50,
        // 1.2 makes 60 and 0.9 makes 45.
        EXPECT_TRUE(f == 1.0f || f == 1.0f + 10.0f / v || f == 1.0f - 5.0f / v) << g << " " << f;
    }
    // The second run starts from prices already changed, so equal results also show that factors
    // are set afresh and do not build up.
    GameSrand(77);
    s->RandomizeSupplyPrices();
    EXPECT_EQ(prices(), first) << "one seed, one set of prices";
}

TEST_F(ScenarioTest, WinningTheLastMissionQueuesTheCampaignEndPage) {
    ASSERT_TRUE(StartMission(19, true, true));
    EndMission(MISSION_WON);
    RunEndOfMissionSequence();
    EXPECT_TRUE(CampaignEndPageQueued);
    EXPECT_EQ(GetCampaignEndPage().image, "Story/WinCloud.BMP");
    EXPECT_EQ(GetCampaignEndPage().kind, 7);
    EXPECT_EQ(GetMissionStoryPage().kind, 3) << "the status page follows";
    // Mission 18 is not the last of the campaign, so the flag left set by mission 19 has to be off
    // again.
    ASSERT_TRUE(StartMission(18, true, true));
    EndMission(MISSION_WON);
    RunEndOfMissionSequence();
    EXPECT_FALSE(CampaignEndPageQueued);
}

TEST_F(ScenarioTest, HighlightsNeedAViewedOpenGroup) {
    s->AddUnlockPair(4, 12);
    s->AddHighlight(4);
    // A group has room for four goal ids, and -1 leaves a place unused.
    GoalGroup* g = Goals().AddGroup("Build a Bazaar", 4, -1, -1, -1);
    Goals().Tick();
    EXPECT_FALSE(IsObjectivesButtonHighlighted()) << "not viewed yet";
    g->viewed = true;
    EXPECT_TRUE(IsObjectivesButtonHighlighted());
    EXPECT_TRUE(IsBuildItemHighlighted(12));
    EXPECT_TRUE(IsBuildTabHighlighted(GetBuildingType(12)->Category));
    game->buildCursor = 12;
    EXPECT_FALSE(IsBuildItemHighlighted(12)) << "already on the cursor";
    // The group stays viewed, but its only goal is now done, which is enough to end the highlight.
    Goals().SetGoalState(4, true);
    EXPECT_FALSE(IsObjectivesButtonHighlighted());
}

} // namespace
