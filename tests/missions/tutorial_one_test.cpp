// The first tutorial on the shipped pack: a scripted player takes it from the chapter command to
// victory through the game's own commands and the passing of days, with a save and load on the
// way; and its rules one by one -- the marked camp site, the pared HUD, the speed goal, the Scout
// Hut's message, the emergency funds.
#include <string>
#include <vector>

#include "core/random.h"
#include "economy/building.h"
#include "economy/town.h"
#include "missions/tech_tree.h"
#include "missions/campaign_plans.h"
#include "missions/tutorial_player.h"
#include "missions/tutorials.h"
#include "render/render_map.h"
#include "ui/world_bar.h"
#include "world/game_stats.h"
#include "world/sector.h"
#include "world/player.h"

namespace {

constexpr int kScoutHut = 27;

class TutorialOne : public ::testing::Test {
protected:
    tutorialtest::TutorialPlayer p;
    Game* const game = p.game;
    int Site() const { return game->markers.at(0).cell; }
    Town* Camp() const { return GetWorldMap()->TownAt(Site()); }
    // A desert cell well away from the marked one, with nothing on it.
    int OtherSite() const {
        const CWorldMap* map = GetWorldMap();
        const WorldPos site = map->CellCentre(Site());
        for (int c = 0; c < map->CellCount(); ++c) {
            const WorldPos p = map->CellCentre(c);
            const float d2 = (p.x - site.x) * (p.x - site.x) + (p.y - site.y) * (p.y - site.y);
            if (map->Cell(c).terrain == TERRAIN_DESERT && !map->Cell(c).location && d2 > 16.0f)
                return c;
        }
        return -1;
    }
    double Ledger(const std::string& label) const {
        return game->GetHuman()->ledger.Get(LedgerAllTime).SumLabel(label);
    }
    // From the chapter command to the settlers' arrival in the marked camp.
    void PlayToCamp() {
        ASSERT_TRUE(missiontest::TutorialOneToCamp(p)) << "the settlers never arrived";
    }
};

bool StartsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

// Won on each of the playthrough seeds.
class TutorialOnePlay : public TutorialOne, public ::testing::WithParamInterface<uint32_t> {};
INSTANTIATE_TEST_SUITE_P(Seeds, TutorialOnePlay,
                         ::testing::ValuesIn(missiontest::kPlaythroughSeeds));

TEST_P(TutorialOnePlay, PlayedFromTheChapterCommandToVictory) {
    FixClockSeed(GetParam());
    // A save and a load in the middle: the restored mission is the saved one.
    std::vector<int> closedBefore;
    bool saved = false;
    const missiontest::PlanOutcome o = missiontest::PlayTutorialOne(p, [&](const std::string&) {
        closedBefore = p.closed;
        const size_t groupsBefore = GetGoalList()->groups.size();
        ASSERT_TRUE(p.SaveAndLoad());
        const auto* tutorial = dynamic_cast<const STutorial1*>(GetCurrentScenario());
        ASSERT_NE(tutorial, nullptr);
        EXPECT_EQ(tutorial->campSite, Site());
        EXPECT_EQ(tutorial->UnlockPairs().size(), 4u);
        EXPECT_EQ(GetGoalList()->groups.size(), groupsBefore);
        saved = true;
    });
    ASSERT_TRUE(o.won) << o.note;
    EXPECT_TRUE(saved);

    // Every goal p.closed done, in the order the lessons chain them; the last two in either order.
    for (const Goal* g : GetGoalList()->goals) EXPECT_EQ(g->state, GOAL_DONE) << g->id;
    const std::vector<int> chain = {0, 2, 1, 3, 4, 6, 11, 10, 8, 7, 9, 5};
    ASSERT_EQ(p.closed.size(), 14u);
    EXPECT_EQ(std::vector<int>(p.closed.begin(), p.closed.begin() + 12), chain);
    EXPECT_EQ(p.closed[12] + p.closed[13], 12 + 13);
    EXPECT_EQ(std::vector<int>(closedBefore.begin(), closedBefore.end()),
              std::vector<int>(p.closed.begin(), p.closed.begin() + long(closedBefore.size())));
    // A goal's closing is heard (the goal chime, or the group it brings) until the victory,
    // whose click stays silent.
    for (size_t i = 0; i + 1 < p.closingSounds.size(); ++i)
        EXPECT_TRUE(p.closingSounds[i] >= SOUND_GOAL)
            << "closing " << i << ": " << p.closingSounds[i];
    // The orders as the player read them, in order.
    const std::vector<std::string> heads = {
        "Welcome to the Kelvarine governor.",
        "Your orders have been sent successfully.",
        "Your settlers have arrived",
        "You can move down to get a close look",
        "You have a rough map of the surrounding area",
        "Building of your new Scout Hut is now complete.",
        "Your Scouts discovered a good location to grow Food!",
        "Your new Farm is ready to go.",
        "Good work, the Farm is now fully supplied",
        "Your Trade Post is completed.",
        "MISSION SUCCESS!",
    };
    ASSERT_EQ(p.read.size(), heads.size());
    for (size_t i = 0; i < heads.size(); ++i)
        EXPECT_TRUE(StartsWith(p.read[i], heads[i])) << i << ": " << p.read[i].substr(0, 60);
    EXPECT_NE(p.read[2].find(Camp()->Name), std::string::npos) << "the camp's name in the message";
    EXPECT_NE(p.read[6].find("<#ED7>Farm - Food     $2,500<#>"), std::string::npos) << p.read[6];
    // The five bonuses: n x 250 + 1000 for goals 1, 9, 10, 12 and 13.
    EXPECT_DOUBLE_EQ(Ledger("Objective Bonus"), 1250 + 3250 + 3500 + 4000 + 4250);
    EXPECT_GE(Ledger("Industry Sell Food"), 3000.0);
    EXPECT_GE(GetGameStats().Get(STAT_GOODS_UNPROFITABLE), 150.0f);
}

TEST_F(TutorialOne, ACampGoesOnlyOnTheMarkedSiteUntilTheFirstIsSetUp) {
    p.StartTutorial(0);
    p.ReadOrders();
    EXPECT_EQ(p.read.size(), 1u) << "the welcome opens when the briefing closes";
    EXPECT_EQ(game->markers[0].flag, 1);
    // The map opens on the marked site, twice as close as the plain view.
    const WorldPos centre = GetWorldMap()->CellCentre(Site());
    EXPECT_FLOAT_EQ(GetRenderMap()->PanX, -centre.x);
    EXPECT_FLOAT_EQ(GetRenderMap()->PanY, -centre.y);
    const int other = OtherSite();
    ASSERT_GE(other, 0);
    p.Act(CMD_ORDER_PLACE_CAMP);
    p.Click(other);
    EXPECT_EQ(GetWorldMap()->TownAt(other), nullptr) << "a camp off the marked site";
    EXPECT_FALSE(p.Done(0));
    p.Click(Site());
    EXPECT_TRUE(p.Done(0));
    EXPECT_EQ(game->markers[0].flag, 0);
    EXPECT_TRUE(GetCurrentScenario()->AllowCampAt(other)) << "any site once the first is set up";
}

TEST_F(TutorialOne, TheHudOffersOnlyTheLessonsCategories) {
    PlayToCamp();
    p.Act(CMD_VIEW_LOCATION_AT, Site());
    HUD* hud = GetHUD();
    hud->Update(); // the interface's frame asks the mission for its buttons
    EXPECT_FALSE(hud->hazardView->visible);
    EXPECT_FALSE(hud->IsCategoryTabVisible(2)) << "resources before the Scout Hut is granted";
    for (int tab = 0; tab < 10; ++tab)
        if (tab != 0 && tab != 2 && tab != 4) {
            EXPECT_FALSE(hud->IsCategoryTabVisible(tab)) << tab;
        }
    for (int i = 0; i < 20 && !p.Done(4); ++i) p.Wheel(1);
    hud->Update();
    EXPECT_TRUE(IsBuildingTypeUnlocked(kScoutHut));
    EXPECT_TRUE(hud->IsCategoryTabVisible(2));
    // On the map only "Setup Camp" is left of the world bar, the lists included.
    p.Act(CMD_WORLD_MAP);
    hud->Update();
    const auto& bar = hud->worldBar->Children();
    EXPECT_TRUE(bar[0]->visible);
    for (size_t i = 1; i < bar.size(); ++i) EXPECT_FALSE(bar[i]->visible) << i;
    hud->worldBar->Draw(FloatPair{0, 0});
    EXPECT_FALSE(hud->worldBar->goodsList->visible);
    EXPECT_FALSE(hud->worldBar->caravans->visible);
}

TEST_F(TutorialOne, SpeedGoalClosesOnlyOnADailyPassAtFastTime) {
    p.StartTutorial(0);
    p.ReadOrders();
    p.Act(CMD_ORDER_PLACE_CAMP);
    p.Click(Site());
    p.Days(1); // daily passes only: the speed stays what the player chose
    ASSERT_TRUE(GetGoalList()->IsGoalOpen(2));
    for (const int speed : {1, 0}) {
        p.Act(CMD_GAME_SPEED, speed);
        p.Days(3);
        EXPECT_FALSE(p.Done(2)) << "speed " << speed;
    }
    p.Act(CMD_GAME_SPEED, 3);
    EXPECT_FALSE(p.Done(2)) << "before the next daily pass";
    p.Days(1);
    EXPECT_TRUE(p.Done(2));
}

TEST_F(TutorialOne, TheScoutHutMessageOpensOnce) {
    PlayToCamp();
    p.Act(CMD_VIEW_LOCATION_AT, Site());
    for (int i = 0; i < 20 && !p.Done(4); ++i) p.Wheel(1);
    p.Act(CMD_QUICK_BUILD, kScoutHut);
    p.Act(CMD_QUICK_BUILD, kScoutHut);
    ASSERT_EQ(Camp()->CountBuildingsOfType(kScoutHut), 2);
    p.PlayUntil(
        [&] {
            int done = 0;
            for (const Building* b : Camp()->Buildings)
                done += b->Type == kScoutHut && b->IsComplete();
            return done == 2;
        },
        60);
    int groups = 0;
    for (const GoalGroup* g : GetGoalList()->groups)
        groups += StartsWith(g->message, "Building of your new Scout Hut");
    EXPECT_EQ(groups, 1);
}

// The emergency funds of both tutorials, at their thresholds: cash below 10,000 and property
// (cash and buildings, a loan not set against them) below 100,000.
TEST_F(TutorialOne, EmergencyFundsAtTheirThresholds) {
    p.StartTutorial(0);
    p.ReadOrders();
    p.Act(CMD_ORDER_PLACE_CAMP);
    p.Click(Site());
    PlayerHuman* human = game->GetHuman();
    const float camp = GetPlayerAssetValue(HUMAN_PLAYER);
    ASSERT_LT(camp, 1000.0f);
    const struct {
        double cash;
        int loan;
        bool palace; // 120,000 of property
        bool paid;
    } cases[] = {
        {9999.0, 0, false, true},   // just below the cash limit
        {10000.0, 0, false, false}, // at it
        {0.0, 0, false, true},      // broke
        {0.0, 500000, false, true}, // a loan does not make the player rich
        {5000.0, 0, true, false},   // broke in cash, rich in buildings
    };
    for (const auto& c : cases) {
        if (c.palace) {
            ASSERT_TRUE(Camp()->PlaceBuildingAuto(4));
        }
        human->cash = c.cash;
        human->loanBalance = c.loan;
        const double before = Ledger("Emergency Funds");
        EXPECT_EQ(PayEmergencyFunds(), c.paid) << c.cash << " " << c.loan;
        EXPECT_DOUBLE_EQ(Ledger("Emergency Funds") - before, c.paid ? 20000.0 : 0.0);
        EXPECT_DOUBLE_EQ(human->cash, c.cash + (c.paid ? 20000.0 : 0.0));
    }
}

TEST_F(TutorialOne, EmergencyFundsArePaidOnEveryDayBelowTheLimit) {
    p.StartTutorial(0);
    PlayerHuman* human = game->GetHuman();
    int paid = 0;
    for (int day = 0; day < 3; ++day) {
        human->cash = 9000.0;
        p.PlayUntil([] { return false; }, 1);
        paid += human->cash > 20000.0;
    }
    EXPECT_EQ(paid, 3);
}

} // namespace
