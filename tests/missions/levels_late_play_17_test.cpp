// Mission 17 won by trade and mining, played from the chapter command by the scripted player on
// the shipped tables and map, through commands, clicks and days only.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "economy/building.h"
#include "economy/goods.h"
#include "economy/market_town.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "missions/campaign_profile.h"
#include "missions/caravan_moves.h"
#include "missions/city_builder.h"
#include "missions/conquest_moves.h"
#include "missions/late_city_moves.h"
#include "missions/playthrough_moves.h"
#include "missions/campaign_plans_late.h"
#include "missions/scenario.h"
#include "missions/scripted_player.h"
#include "missions/tech_tree.h"
#include "pack/pack_fixture.h"
#include "world/game_stats.h"
#include "world/world_map.h"

namespace {

using missiontest::HumanLedgerSum;
using missiontest::ScriptedPlayer;

// Mission 17 by its shared plan (campaign_plans_late.h): three towns on the richest land trading
// with every supply point.
TEST(EvilPlaythrough, WonByThreeMiningAndFarmingTownsTradingWithEverySupplyPoint) {
    BuiltPackSelection pack;
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p;
    std::string figures;
    missiontest::PlayEvil(p, figures);
    ASSERT_TRUE(p.Won()) << p.GoalLine(0) << figures;
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!\n\nCongratulations you have emerged"));
    EXPECT_TRUE(p.Done(0));
    EXPECT_EQ(p.CountGroups("Build a Hospital in a City"), 1);
    EXPECT_EQ(p.CountGroups("Build a Factory in a City"), 1);
    EXPECT_TRUE(p.Done(4)) << "the bonus, offered past $2,500,000 and won by 1812";
    EXPECT_GT(HumanLedgerSum("Trade "), 1000000.0) << figures;
    EXPECT_GT(HumanLedgerSum("Industry Sell"), 1000000.0) << figures;
    EXPECT_GE(p.Year(), 1770) << "a fortune is not made in a day" << figures;
}

} // namespace
