// Missions 6 and 10 played from the chapter start to victory on the game's own tables by a
// scripted player: camps ordered on the map, buildings through the build commands, whole days
// passing (scouts, caravans, bandits and patrols move between them). Each run saves and loads in
// the middle and checks that the loaded game is the one that was saved. No goal state is ever set
// here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/pak_file.h"
#include "core/random.h"
#include "economy/building_type.h"
#include "economy/town.h"
#include "missions/campaign_plans.h"
#include "missions/campaign_plans_middle.h"
#include "missions/caravan_moves.h"
#include "missions/conquest_moves.h"
#include "missions/late_city_moves.h"
#include "missions/levels_middle.h"
#include "missions/playthrough_moves.h"
#include "missions/scripted_player.h"
#include "missions/world_digest.h"
#include "world/diplomacy.h"
#include "world/sector.h"

namespace {

using namespace missiontest;

struct GoldFeverRun {
    int year = 0;
    double gold = 0.0;
};

GoldFeverRun PlayGoldFever(uint32_t seed) {
    GoldFeverRun out;
    FixClockSeed(seed);
    ScriptedPlayer p;
    EXPECT_TRUE(p.Start(6));
    EXPECT_EQ(int(p.Human().GetCash()), 100000) << "the shipped purse";
    EXPECT_FALSE(p.game->camps.empty()) << "the bandits hold their camps";
    bool saved = false;
    const PlanOutcome o = GrowGoldMines(p, {}, 52, [&](CaravanDispatch& caravans) {
        EXPECT_TRUE(p.Open(2)) << "the next gold target";
        EXPECT_TRUE(p.Has(6)) << "the tools order came with the second target";
        EXPECT_TRUE(caravans.SaveAndLoad());
        saved = true;
    });
    EXPECT_TRUE(saved) << "saved after the second target; " << o.note;
    EXPECT_TRUE(p.Won()) << p.GoalLine(3) << "; " << o.note;
    EXPECT_TRUE(p.Done(3)) << p.GoalLine(3);
    EXPECT_TRUE(p.Done(4)) << "the mining completed in time";
    EXPECT_TRUE(
        p.LastMessageBegins("MISSION SUCCESS!\n\nCongratulations Governor - you have this "
                            "region well under control."));
    out.year = p.Year();
    out.gold = HumanIndustrySales(kGold);
    return out;
}

class GoldFeverPlay : public ::testing::TestWithParam<uint32_t> {};

TEST_P(GoldFeverPlay, WonByMinesAndCaravansOnTheShippedMap) {
    // The layout files come from the built pack, as in the game.
    PakSetLocFolder("");
    ASSERT_TRUE(PakUseFile(KELV_PACK_FILE));
    const GoldFeverRun run = PlayGoldFever(GetParam());
    EXPECT_GE(run.gold, double(SLevelTheGoldenApple::kGoldTargets[3]));
    EXPECT_LE(run.year, 1764) << "within the fifty years of the rights";
}

INSTANTIATE_TEST_SUITE_P(ThreeSeeds, GoldFeverPlay, ::testing::ValuesIn(kPlaythroughSeeds));

// Mission 10 by its shared plan (campaign_plans_middle.h), from the generator's first state, as
// a test starts.
ThievesOutcome PlayThieves(bool saveAndLoad) {
    GameSrand(1);
    ScriptedPlayer p;
    return PlayThieves(p, saveAndLoad);
}

TEST(MiddlePlaythrough, ThievesTheRivalStirredToWarAndItsTownsTakenByPatrols) {
    PakSetLocFolder("");
    ASSERT_TRUE(PakUseFile(KELV_PACK_FILE));
    const ThievesOutcome saved = PlayThieves(true);
    EXPECT_EQ(saved.afterLoad, saved.beforeSave);
    EXPECT_LE(saved.year, 1735) << "before the war offer was due";
    // The run that never saved goes the same course, month by month, to the same victory.
    const ThievesOutcome straight = PlayThieves(false);
    ASSERT_EQ(straight.months.size(), saved.months.size());
    for (size_t m = 0; m < straight.months.size(); ++m)
        ASSERT_EQ(FirstDifference(straight.months[m], saved.months[m]), "") << "month " << m + 1;
    EXPECT_EQ(straight.end, saved.end);
    EXPECT_EQ(straight.goals, saved.goals);
}

} // namespace
