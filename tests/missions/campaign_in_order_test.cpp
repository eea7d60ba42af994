// The campaign as a player meets it: a new profile in a fresh per-user folder, each chapter started
// from the chapter page only once the profile offers it, each mission played by its shared plan
// with days passing as frames, and each win left through the victory message as a player leaves
// it. The wins, objectives and upgrade points the profile carries are only those the run earned.
//
// The default run plays the campaign's first chapters on the pinned seed; KELV_CAMPAIGN_RUN=1
// plays the whole campaign in order (an hour and more in the sanitized build), and fails at the
// first mission that has no shared plan yet.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/random.h"
#include "missions/campaign_plans.h"
#include "missions/campaign_profile.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "pack/pack_fixture.h"

namespace {

// The chapters the default run plays: the tutorials and missions 2 to 6 (about two minutes in the
// sanitized build).
constexpr int kDefaultRun = 7;

int MissionsToPlay() {
    const char* all = std::getenv("KELV_CAMPAIGN_RUN");
    return all && *all && std::string(all) != "0" ? CampaignMissionCount() : kDefaultRun;
}

TEST(CampaignInOrder, WonFromANewProfileEachWinOpeningTheNextChapter) {
    BuiltPackSelection pack; // the layout files come from the built pack, as in the game
    ASSERT_TRUE(pack.Open());
    FixClockSeed(missiontest::kPlaythroughSeeds[0]);
    tutorialtest::TutorialPlayer p;
    p.creditEarlierWins = false;
    ASSERT_EQ(HighestMissionReached(), 0) << "a new profile";
    ASSERT_EQ(GetTechTree()->unspentPoints, 0);
    const int last = MissionsToPlay();
    for (int m = 0; m < last; ++m) {
        ASSERT_TRUE(missiontest::HasSharedPlan(m)) << "mission " << m << " has no shared plan";
        ASSERT_TRUE(IsMissionUnlocked(m)) << m;
        const int pointsBefore = TotalEarnedPoints();
        const missiontest::PlanOutcome o = missiontest::PlayMission(p, m);
        ASSERT_TRUE(o.won) << "mission " << m << ": " << o.note;
        missiontest::LeaveWonMission(p);
        // The win as the profile file holds it, read back.
        GetCampaignProfile()->Load();
        EXPECT_TRUE(MissionWonOnce(m)) << m;
        EXPECT_GT(TotalEarnedPoints(), pointsBefore) << "the win paid upgrade points: " << m;
        if (m + 1 < CampaignMissionCount()) {
            EXPECT_TRUE(IsMissionUnlocked(m + 1)) << "opened by the win of " << m;
        }
        if (m + 2 < CampaignMissionCount()) {
            EXPECT_FALSE(IsMissionUnlocked(m + 2)) << "still locked after the win of " << m;
        }
        std::printf("mission %d won in %d; %s\n", m, o.year, o.note.c_str());
    }
}

} // namespace
