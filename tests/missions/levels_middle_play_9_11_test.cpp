// Missions 11 and 9 played from the chapter start to victory on the game's own tables by a
// scripted player: camps ordered on the map, buildings and entertainments through the commands a
// player clicks, rates set on the town panel, loans from the town hall's offer, and days passing.
// Each run saves and loads in the middle and checks that the loaded game is the one that was saved.
// No goal state is ever set.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/random.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/hazard.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "economy/town_events.h"
#include "missions/campaign_plans_middle.h"
#include "missions/goal_list.h"
#include "missions/levels_middle.h"
#include "missions/playthrough_moves.h"
#include "missions/scripted_player.h"
#include "missions/tech_type.h"
#include "pack/pack_fixture.h"
#include "world/game_stats.h"
#include "world/player.h"

namespace {

using missiontest::ScriptedPlayer;
using namespace missiontest::townlife;

// The layout files and the building models come from the built pack, as in the game.
class MiddlePlay911 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pack.Open()); }
    BuiltPackSelection pack;
};

TEST_F(MiddlePlay911, NobleBloodWonWithDinnersAndSixtyNobles) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(11));
    PlayNobleBlood(p);
    EXPECT_TRUE(p.Won());
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!\n\n"));
    EXPECT_TRUE(p.Done(6)) << "the bonus, won by 1778, in " << p.Year();
}

// On the three playthrough clock seeds; the plan also won on twenty others (the visitors once
// stopped at 480 of 500 on some while the towns waited ungoverned for them).
class PilgrimTrailPlay : public MiddlePlay911, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(PilgrimTrailPlay, WonWithTwoTownsAtFullWagesAndLowTaxes) {
    FixClockSeed(GetParam());
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(9));
    PlayPilgrimTrail(p);
    EXPECT_TRUE(p.Won());
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!\n\nCongratulations Governor"));
}

INSTANTIATE_TEST_SUITE_P(Seeds, PilgrimTrailPlay,
                         ::testing::ValuesIn(missiontest::kPlaythroughSeeds));

} // namespace
