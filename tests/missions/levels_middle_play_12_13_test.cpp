// Missions 12 and 13 played from the chapter start on the shipped tables by a scripted player:
// camps ordered on the map, buildings through the build commands, caravans routed with map
// clicks and whole days played so that scouts, caravans and raiders move. Each run saves and
// loads in the middle and checks that the loaded game is the one that was saved. No goal state
// and no statistic is ever set here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pak_file.h"
#include "economy/building_type.h"
#include "economy/town.h"
#include "missions/levels_middle.h"
#include "missions/playthrough_moves.h"
#include "missions/scripted_player.h"
#include "world/game_stats.h"
#include "world/unit.h"

namespace {

using namespace missiontest;

constexpr int kGold = 7;
constexpr int kGoldMine = BuildKeyResource + kGold;
constexpr int kGems = 8;
constexpr int kGemMine = BuildKeyResource + kGems;
constexpr int kWealthStat = 78;

// The known supply point nearest to the cell; -1 when none is known.
int NearestKnownSupplyPoint(ScriptedPlayer& p, int cell) {
    const WorldPos c = p.Map().CellCentre(cell);
    int best = -1;
    float bestD = 0.0f;
    for (int sp : p.KnownSupplyPoints()) {
        const WorldPos s = p.Map().CellCentre(sp);
        const float d = (s.x - c.x) * (s.x - c.x) + (s.y - c.y) * (s.y - c.y);
        if (best < 0 || d < bestD) best = sp, bestD = d;
    }
    return best;
}

class MiddlePlay1213 : public ::testing::Test {
protected:
    void SetUp() override {
        // The layout and story files come from the built pack, as in the game.
        PakSetLocFolder("");
        ASSERT_TRUE(PakUseFile(KELV_PACK_FILE));
    }
};

// Mission 12, the raider part: a camp by the gold in the middle of the land, mines for an income,
// armories that raise the town's defence, warehouses and two trade posts whose caravans carry the
// gold to the nearest supply point; then the waves: every raider band that comes for the town
// breaks on its defence, counts and pays its bounty, until a hundred are beaten and the waves stop.
//
// The wealth of 1,000,000 is not reached this way. The supply points of this mission price gold
// at its base price of 60 (only their spans are tuned), and a town prices it at 60 while its stock
// stands at its reserve. Without warehouses a town's storage (100) is below the sum of its
// reserves (1,627 here), the reserves are scaled down to fit, no good may rise above its reserve,
// and the gold stays at about 61 in town: caravans find nothing to earn and the three mines sell
// only what the townsfolk buy as luxuries ($2,800 to $3,800 a year), while the wealth falls from
// 150,000 to about 90,000. With six warehouses the stock rises to twice the reserve, gold costs
// 13 in town against 59 at the supply point, and each caravan trip earns about $770 for a full
// load of 33 units; but a caravan makes about one trip a year on this long road, the mines stop
// while the stock is full, and the wealth only climbs to about 240,000 in thirty years.
TEST_F(MiddlePlay1213, RaiderWintersWavesBreakOnTheTownDefences) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(12));
    const float startWealth = float(p.game->GetHuman()->cash);
    // The first gold site of the map lies in the middle of the land, among the raiders' bases.
    const int site = CampSiteNextTo(p, kGold);
    ASSERT_GE(site, 0);
    Town* town = Settle(p, site);
    ASSERT_NE(town, nullptr);
    EXPECT_TRUE(BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Well, BT_ScoutHut}));
    for (int d = 0; d < 720 && town->ResourceSites[kGold] == 0; d += 10) p.PlayDays(10);
    ASSERT_GT(town->ResourceSites[kGold], 0) << "the scouts surveyed the gold site";
    p.EnterTown(site);
    EXPECT_TRUE(BuildAll(p, {kGoldMine,    kGoldMine,    kGoldMine,    BT_Tent,      BT_Tent,
                             BT_Tent,      BT_Tent,      BT_Tent,      BT_Tent,      BT_Tent,
                             BT_Tent,      BT_TradePost, BT_TradePost, BT_Warehouse, BT_Warehouse,
                             BT_Warehouse, BT_Warehouse, BT_Warehouse, BT_Warehouse, BT_Armory,
                             BT_Armory,    BT_Armory,    BT_Armory,    BT_Armory,    BT_Armory}));
    for (int d = 0; d < 120 && p.CaravansFrom(site).size() < 2; d += 10) p.PlayDays(10);
    ASSERT_EQ(p.CaravansFrom(site).size(), 2u);
    const int market = NearestKnownSupplyPoint(p, site);
    ASSERT_GE(market, 0);
    for (Unit* caravan : p.CaravansFrom(site)) EXPECT_TRUE(p.RouteCaravan(caravan, market));

    bool saved = false;
    for (int y = 0; y < 40 && !p.Done(2) && p.TownAt(site); ++y) {
        p.PlayDays(360);
        if (!saved && p.Done(0)) {
            SaveAndLoadChangesNothing(p);
            saved = true;
        }
    }
    EXPECT_TRUE(saved);
    ASSERT_TRUE(p.Done(2)) << p.GoalLine(2) << " in " << p.Year();
    EXPECT_TRUE(p.Done(0) && p.Done(1));
    EXPECT_EQ(p.CountGroups("finally have the Bandits on the run"), 1);
    EXPECT_GT(HumanLedgerTotal("Raider Bounty"), 0.0);
    EXPECT_GT(HumanLedgerTotal("Trade Gold Bullion"), 0.0) << "the caravans sell the gold";
    EXPECT_GT(GetGameStats().Get(kWealthStat), startWealth) << "the town grows rich, slowly";
    EXPECT_FALSE(p.Done(3)) << p.GoalLine(3);
}

// Mission 13: the marker shows gemstones in the far north, but the mountains hold a second field
// nearer the supply points; a camp by it, scouts that find the stones, then mines, storage and
// trade posts whose caravans (with camels added for the long mountain road) carry the stones to
// the nearest supply point, year after year, until 1,600 of them are sold.
TEST_F(MiddlePlay1213, GemChainFromTheMountainsToTheSupplyPoint) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(13));
    ASSERT_EQ(p.game->markers.size(), 1u);
    const int marked = p.game->markers[0].cell;
    EXPECT_EQ(p.Map().Cell(marked).resource, kGems) << "the marker shows the gemstones";
    const int site = CampSiteNextTo(p, kGems); // the southern field comes first on the map
    ASSERT_GE(site, 0);
    Town* town = Settle(p, site);
    ASSERT_NE(town, nullptr);
    EXPECT_TRUE(BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Well, BT_ScoutHut}));
    for (int d = 0; d < 720 && !p.Done(0); d += 10) p.PlayDays(10);
    ASSERT_TRUE(p.Done(0)) << "the scouts found the gemstones";
    EXPECT_GT(town->ResourceSites[kGems], 0);
    EXPECT_TRUE(p.Open(1)) << p.GoalLine(1);
    EXPECT_EQ(p.game->markers[0].flag, 0) << "the marker is taken off";

    // Mines on the site, houses for the miners, storage, guards, and four trade posts.
    p.EnterTown(site);
    EXPECT_TRUE(BuildAll(
        p, {kGemMine,     kGemMine,     kGemMine,     kGemMine,     kGemMine,     kGemMine,
            kGemMine,     kGemMine,     BT_Tent,      BT_Tent,      BT_Tent,      BT_Tent,
            BT_Tent,      BT_Tent,      BT_Tent,      BT_Tent,      BT_Tent,      BT_Tent,
            BT_Tent,      BT_Tent,      BT_Tent,      BT_Tent,      BT_Tent,      BT_Tent,
            BT_TradePost, BT_TradePost, BT_TradePost, BT_TradePost, BT_TradePost, BT_TradePost,
            BT_Warehouse, BT_Warehouse, BT_Armory,    BT_Armory}));
    for (int d = 0; d < 180 && p.CaravansFrom(site).size() < 6; d += 10) p.PlayDays(10);
    ASSERT_EQ(p.CaravansFrom(site).size(), 6u);
    const int market = NearestKnownSupplyPoint(p, site);
    ASSERT_GE(market, 0);
    for (Unit* caravan : p.CaravansFrom(site)) {
        EXPECT_TRUE(p.RouteCaravan(caravan, market));
        for (int i = 0; i < 3; ++i) p.Command(CMD_CAMELS_MORE);
    }

    bool saved = false;
    for (int y = 0; y < 60 && !p.Won(); ++y) {
        p.PlayDays(360);
        if (!saved && GetGameStats().Get(kGems) > 800.0f) {
            SaveAndLoadChangesNothing(p);
            saved = true;
        }
    }
    EXPECT_TRUE(saved) << "half the stones sold on the way";
    ASSERT_TRUE(p.Won()) << p.GoalLine(1) << " in " << p.Year();
    EXPECT_TRUE(p.Done(1));
    EXPECT_GE(GetGameStats().Get(kGems), 1600.0f);
    EXPECT_TRUE(p.Done(2)) << "the bonus came past half way and was won by 1800, in " << p.Year();
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!\n\nCongratulations governor"));
}

} // namespace
