// Missions 12 and 13 played from the chapter start on the shipped tables by a scripted player:
// camps ordered on the map, buildings through the build commands, caravans routed with map
// clicks and whole days played so that scouts, caravans and raiders move. Each run saves and
// loads in the middle and checks that the loaded game is the one that was saved. No goal state
// and no statistic is ever set here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/pak_file.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/town.h"
#include "missions/levels_middle.h"
#include "missions/campaign_plans_middle.h"
#include "missions/playthrough_moves.h"
#include "missions/scripted_player.h"
#include "world/game_stats.h"
#include "world/unit.h"

namespace {

using namespace missiontest;

class MiddlePlay1213 : public ::testing::Test {
protected:
    void SetUp() override {
        // The layout and story files come from the built pack, as in the game.
        PakSetLocFolder("");
        ASSERT_TRUE(PakUseFile(KELV_PACK_FILE));
    }
};

// Mission 12 on its shipped purse by its shared plan (campaign_plans_middle.h): a mining camp
// by the eastern supply point earns the wealth, a fortified camp in the middle beats the raiders.
TEST_F(MiddlePlay1213, RaiderWintersWonByTheEasternMinesAndAFortifiedCamp) {
    ScriptedPlayer p;
    PlayRaiderWinters(p);
    ASSERT_TRUE(p.Won()) << p.GoalLine(2) << "; " << p.GoalLine(3) << " in " << p.Year();
    EXPECT_TRUE(p.Done(0) && p.Done(1) && p.Done(2) && p.Done(3));
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!\n\nYou survived a relentless attack"));
    EXPECT_EQ(p.CountGroups("finally have the Bandits on the run"), 1);
    EXPECT_GE(GetGameStats().Get(STAT_WEALTH), 1000000.0f);
    EXPECT_GT(HumanLedgerTotal("Raider Bounty"), 0.0);
    for (const char* good : {"Gold Bullion", "Silk", "Furs", "Opium"})
        EXPECT_GT(HumanLedgerTotal(std::string("Trade ") + good), 10000.0) << good;
}

// Mission 13 by its shared plan: gem mines in the southern field, their stones carried to the
// nearest supply point.
TEST_F(MiddlePlay1213, GemChainFromTheMountainsToTheSupplyPoint) {
    ScriptedPlayer p;
    PlayGemChain(p);
    ASSERT_TRUE(p.Won()) << p.GoalLine(1) << " in " << p.Year();
    EXPECT_TRUE(p.Done(1));
    EXPECT_GE(GetGameStats().Get(STAT_EXPORTED + GoodGemstones), 1600.0f);
    EXPECT_TRUE(p.Done(2)) << "the bonus came past half way and was won by 1800, in " << p.Year();
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!\n\nCongratulations governor"));
}

} // namespace
