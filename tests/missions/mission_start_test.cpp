/*
 * Starts missions on the fixture's small tables and checks what a start leaves behind: parameters,
 * date, capital, goods, story page and goals. TestCells changes a few cells for missions 2, 3 and
 * 4, the fixture loads them, and StartMission turns one mission's column into the running game.
 * Later tests carry on to the mission's end, a save and load in memory, and the chapter page's
 * commands. Difficulty counts at the moment of the start, so the tests set it beforehand.
 */
#include <gtest/gtest.h>

#include "core/sarc.h"
#include "economy/goods.h"
#include "mission_fixture.h"
#include "world/player.h"

namespace {

using namespace missiontest;

MissionCells TestCells() {
    MissionCells cells = StandardMissionCells();
    cells["DimX"][3] = "";    // empty: stays random
    cells["Seed"][3] = "abc"; // no integer: stays random
    cells["StartingCapital"][4] = "33333";
    // The cell brings its own quotes: without them its commas would split it and shift the columns
    // of the later missions.
    cells["Supply"][2] = "\",3:4,5:6\"";
    cells["Comment"][2] = "Go east.\\nThen north.";
    cells["Image"][2] = "Sage";
    cells["Quote"][2] = "Thirst";
    cells["AI_0"][2] = "Kashgar";
    cells["Pottery"][2] = "-3";
    cells["Tin"][2] = "2";
    return cells;
}

class MissionStart : public MissionWorld {
protected:
    // The cells pass through the constructor because the base class loads its tables there, before
    // SetUp creates the Game.
    MissionStart() : MissionWorld(TestCells()) {}
    float HumanCash() { return GetPlayer(0)->GetCash(); }
};

TEST_F(MissionStart, ParametersComeFromTheMissionsColumn) {
    const MissionParams& p = GetMission(2)->params;
    EXPECT_EQ(p.DimX, 16);
    EXPECT_EQ(p.Seed, 102);
    EXPECT_EQ(p.Supply, "3:4,5:6") << "one leading comma dropped";
    EXPECT_EQ(p.Markers, "-") << "a key no row has keeps its default";
    EXPECT_EQ(p.Bandits, "-");
    EXPECT_EQ(p.Comment, "Go east.\nThen north.");
    EXPECT_EQ(p.portrait, "Heads/Sage.BMP");
    EXPECT_EQ(p.Quote, "Thirst");
    EXPECT_EQ(p.AI[0], "Kashgar");
    EXPECT_EQ(p.Name, "Mission 2");
    const MissionParams& q = GetMission(3)->params;
    EXPECT_EQ(q.DimX, -1) << "an empty cell keeps the random size";
    EXPECT_EQ(q.Seed, -1) << "a text cell keeps the random seed";
    EXPECT_EQ(q.DimY, 16);
    // Mission 2's cell creates the Supply row, so mission 0 has a cell too, an empty one. It reads
    // as an empty string, unlike a key without a row.
    EXPECT_EQ(GetMission(0)->params.Supply, "") << "an empty cell";
}

TEST_F(MissionStart, StartDaysAndDates) {
    // The cases fit steps of 3 years and 47 days per mission, with months of 30 days. Mission 20:
    // 20 x 47 = 940, less two years of 360 days leaves day 220, which is 7 months and 10 days, so
    // 11/8, in 1696 + 60 = 1756.
    const struct {
        int mission, day;
        const char* date;
    } cases[] = {{0, 0, "1/1/1696"},
                 {1, 47, "18/2/1699"},
                 {2, 94, "5/4/1702"},
                 {7, 329, "30/11/1717"},
                 {20, 220, "11/8/1756"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(StartMission(c.mission, true, true)) << c.mission;
        EXPECT_EQ(game->startDay, c.day) << c.mission;
        EXPECT_EQ(game->dayClock, double(c.day)) << "the daily pass ran on the same day";
        EXPECT_EQ(GetDateText(), c.date) << c.mission;
        EXPECT_EQ(GetCurrentScenario(), GetMission(c.mission));
        EXPECT_EQ(game->players.size(), 7u);
    }
}

TEST_F(MissionStart, CapitalIsCutOnHardOutsideTheSandbox) {
    // Difficulty 1 pays three quarters, cut to a whole number: 33333 x 0.75 = 24999.75 gives
    // 24999. Mission 20 is the sandbox.
    const struct {
        int mission, difficulty;
        float cash;
    } cases[] = {{3, 0, 100000}, {3, 1, 75000}, {4, 1, 24999}, {20, 1, 100000}};
    for (const auto& c : cases) {
        GetGame()->difficulty = c.difficulty;
        ASSERT_TRUE(StartMission(c.mission, true, true));
        EXPECT_FLOAT_EQ(HumanCash(), c.cash) << c.mission << " " << c.difficulty;
    }
}

TEST_F(MissionStart, GoodsAvailabilityFollowsTheColumn) {
    ASSERT_TRUE(StartMission(2, true, true));
    EXPECT_EQ(GoodTypes()[2].Availability, 0) << "-3 reads as not available";
    EXPECT_EQ(GoodTypes()[8].Availability, 2);
    EXPECT_EQ(GoodTypes()[0].Availability, 3);
    EXPECT_FALSE(IsGoodSupplied(2));
}

TEST_F(MissionStart, BriefingAndStatusPages) {
    ASSERT_TRUE(StartMission(2, true, true));
    const MissionStoryPage& page = GetMissionStoryPage();
    EXPECT_EQ(page.kind, 1);
    EXPECT_EQ(page.title, "Mission 2");
    EXPECT_EQ(page.image, "Heads/Sage.BMP");
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins this way.
    EXPECT_EQ(
        page.text.rfind("\n\n\n\n\nDate:\t5/4/1702\n\n\nGo east.\nThen north.\n\n\n\nThirst", 0),
        0u);
    EXPECT_TRUE(MissionBriefingShown);

    Goals().AddGoal(3); // beside goal 0, which the mission's introduction opened
    MissionReportText(false);
    EXPECT_EQ(page.kind, 3);
    EXPECT_NE(page.text.find("Mission in Progress. (16%)"), std::string::npos); // 2 x 0.5 of 6
    // Goal ids count from 0 but the page counts from 1: goal 3 is listed as 4), and goal 1 would
    // be 2).
    EXPECT_NE(page.text.find("4) <#>\b<#FFF>Expand a Caravan by adding Camels."),
              std::string::npos);
    EXPECT_EQ(page.text.find("2) <#>"), std::string::npos) << "unseen goals stay hidden";
    EndMission(MISSION_LOST);
    MissionReportText(false);
    EXPECT_NE(page.text.find("<#F00>Mission Lost.<#>"), std::string::npos);
    EXPECT_NE(page.text.find("2) <#>\b<#888>--- ??? ---"), std::string::npos);
    EXPECT_NE(page.text.find("Replay to discover hidden bonus objectives."), std::string::npos);
}

TEST_F(MissionStart, EndsOnceAndTheBonusNeedsItsYear) {
    ASSERT_TRUE(StartMission(2, true, true));
    GetCurrentScenario()->SetBonusObjective(9, 0); // due by 1702, the start year
    game->lastYear = 0;
    // The win itself puts goal 9 in the list, already done, as long as the year is not past the
    // deadline.
    EndMission(MISSION_WON);
    EXPECT_EQ(game->missionState, MISSION_WON);
    EXPECT_EQ(Goals().FindGoal(9)->state, GOAL_DONE);
    EndMission(MISSION_LOST);
    EXPECT_EQ(game->missionState, MISSION_WON) << "only the first end counts";

    // The new start must empty the goal list, or goal 9 from the first win would still be found
    // below.
    ASSERT_TRUE(StartMission(2, true, true));
    GetCurrentScenario()->SetBonusObjective(9, 0);
    game->lastYear = 1; // 1703
    EndMission(MISSION_WON);
    EXPECT_FALSE(Goals().HasGoal(9)) << "too late: left to the daily failure";
}

TEST_F(MissionStart, ALoadedGameRebuildsOnlyTheObjectives) {
    GetGame()->difficulty = 1;
    ASSERT_TRUE(StartMission(5, true, true));
    auto save = SArc::ForMemorySave();
    SerializeMission(*save);
    ASSERT_TRUE(save->Close());
    // Another mission and difficulty are set running, so the values checked after the load can
    // only come from the saved bytes.
    GetGame()->difficulty = 0;
    ASSERT_TRUE(StartMission(2, true, true));
    GetMissionStoryPage().kind = 0;
    const std::string bytes = save->Bytes();
    auto load = SArc::ForMemoryLoad(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    SerializeMission(*load);
    EXPECT_FALSE(load->Failed());
    EXPECT_EQ(CurrentMissionIndex(), 5);
    EXPECT_EQ(CurrentDifficulty(), 1);
    EXPECT_EQ(GetCurrentScenario(), GetMission(5));
    EXPECT_EQ(GetMissionStoryPage().kind, 0) << "no briefing";
    // This is still mission 2's capital at difficulty 0; mission 5 at difficulty 1 would have paid
    // 75,000.
    EXPECT_FLOAT_EQ(HumanCash(), 100000.0f) << "no capital paid again";

    std::vector<uint8_t> bad(bytes.begin(), bytes.end());
    bad[0] = 99;
    auto badLoad = SArc::ForMemoryLoad(bad);
    SerializeMission(*badLoad);
    EXPECT_TRUE(badLoad->Failed()) << "mission 99 does not exist";
    // The 5 comes from the good load above; a failed load leaves the current mission as it was.
    EXPECT_EQ(CurrentMissionIndex(), 5);
}

TEST_F(MissionStart, TheChapterCommandsOpenTheBriefingAndTheStatusAfterTheEnd) {
    GetGame()->missionIndex = 3;
    GetHUD()->ShowPanel(PanelPage(9));
    ASSERT_TRUE(StartCurrentMission());
    EXPECT_EQ(GetCurrentScenario(), GetMission(3));
    EXPECT_FALSE(GetHUD()->IsPanelOpen());
    EXPECT_EQ(GetHUD()->GetMenuPage(), MENU_STORY);
    EXPECT_EQ(GetMissionStoryPage().kind, 1);
    GetHUD()->OpenMenu(-1);
    RunEndOfMissionSequence();
    EXPECT_EQ(GetHUD()->GetMenuPage(), -1) << "nothing while the mission runs";
    EndMission(MISSION_LOST);
    RunEndOfMissionSequence();
    EXPECT_EQ(GetMissionStoryPage().kind, 3);
    EXPECT_EQ(GetHUD()->GetMenuPage(), MENU_STORY);
}

TEST_F(MissionStart, EveryMissionStartsFromTheTable) {
    for (int m = 0; m < MissionCount(); ++m) {
        // The sandbox, mission 20, starts here only because the fixture marks its choices as
        // confirmed; otherwise StartMission opens the setup dialog and returns false.
        ASSERT_TRUE(StartMission(m, true, false)) << m;
        EXPECT_EQ(game->missionState, MISSION_RUNNING) << m;
        EXPECT_EQ(CurrentMissionIndex(), m);
    }
}

} // namespace
