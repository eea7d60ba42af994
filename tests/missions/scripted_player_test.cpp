// The scripted player itself: it starts a mission from the chapter command on the game's own
// tables and plays it through commands, clicks and days only.
#include "missions/scripted_player.h"

#include <gtest/gtest.h>

namespace {

using missiontest::ScriptedPlayer;

TEST(ScriptedPlayer, StartsFoundsBuildsAndPlaysThroughTheGamesOwnPaths) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(2));
    EXPECT_EQ(p.hud->GetMenuPage(), MENU_NONE) << "the briefing was closed";
    const float cash = p.Human().GetCash();
    ASSERT_FALSE(p.KnownSupplyPoints().empty());
    const int site = p.NearestCampSite(p.KnownSupplyPoints()[0]);
    ASSERT_GE(site, 0);
    ASSERT_TRUE(p.FoundCamp(site));
    EXPECT_FLOAT_EQ(p.Human().GetCash(), cash - 10000.0f);
    // The settler walks there: only frames move units.
    const int day = int(p.game->dayClock);
    p.PlayDays(40);
    EXPECT_EQ(int(p.game->dayClock), day + 40);
    Town* town = p.EnterTown(site);
    ASSERT_NE(town, nullptr);
    EXPECT_GT(town->Level, TownLevelSite) << "the settler made camp";
    EXPECT_TRUE(p.Build(BT_Tent));
    p.Days(5);
    EXPECT_TRUE(p.SaveAndLoad());
    EXPECT_NE(p.TownAt(site), nullptr);
}

// A route whose last click is on no market the player knows ends nowhere: the helper cancels the
// order as a player would (the route mode holds game time while it lasts), and days go on.
TEST(ScriptedPlayer, ARouteThatEndsNowhereIsCancelledAndTimeGoesOn) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(2));
    ASSERT_FALSE(p.KnownSupplyPoints().empty());
    const int site = p.NearestCampSite(p.KnownSupplyPoints()[0]);
    ASSERT_NE(p.Settle(site), nullptr);
    ASSERT_TRUE(p.Build(BT_TradePost));
    for (int d = 0; d < 200 && p.CaravansFrom(site).empty(); d += 10) p.PlayDays(10);
    ASSERT_FALSE(p.CaravansFrom(site).empty());
    Unit* caravan = p.CaravansFrom(site)[0];
    const int nowhere = p.NearestCampSite(site); // open desert: no market
    EXPECT_FALSE(p.RouteCaravan(caravan, nowhere));
    EXPECT_EQ(p.game->orderMode, ORDER_NONE);
    const int day = int(p.game->dayClock);
    p.PlayDays(5);
    EXPECT_EQ(int(p.game->dayClock), day + 5);
    EXPECT_TRUE(p.RouteCaravan(caravan, p.KnownSupplyPoints()[0]));
}

} // namespace
