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
#include "missions/playthrough_moves.h"
#include "missions/scripted_player.h"
#include "world/game_stats.h"
#include "world/unit.h"

namespace {

using namespace missiontest;

constexpr int kGemMine = BuildKeyResource + GoodGemstones;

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

// Mission 12 on its shipped purse. "Exploit the natural resources in this region": by the
// supply point on the east coast the land holds gold, silk, furs and opium within a camp's reach. A
// camp there, scouts that survey the sites, the plans of the lodge and of silk, then a mine,
// lodge or farm on every site, tents for the hands, storage, and trade posts whose caravans (ten
// camels each) run the short road to the supply point one after another. Each good sells there
// on its own market, so four goods keep the prices up: the camp earns about $60,000 a year.
// The raiders come from the bases in the middle and west of the land and go for the nearest
// town, so a second camp by the gold in the middle, with armories, is where the waves break and
// the bounties are paid, until a hundred raiders are beaten and the waves stop.
constexpr int kEastSupplyPoint = 1496;

// The human's caravans from the site not yet in `routed` that stand at home, each sent to the
// market with ten camels more.
void RouteNewCaravans(ScriptedPlayer& p, int site, int market, std::vector<const Unit*>& routed) {
    for (Unit* caravan : p.CaravansFrom(site)) {
        if (std::find(routed.begin(), routed.end(), caravan) != routed.end()) continue;
        if (!caravan->AtHome() || !p.RouteCaravan(caravan, market)) continue;
        routed.push_back(caravan);
        p.Command(CMD_CAMELS_MORE);
    }
}

TEST_F(MiddlePlay1213, RaiderWintersWonByTheEasternMinesAndAFortifiedCamp) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(12));
    EXPECT_EQ(int(p.Human().GetCash()), 150000) << "the shipped purse";
    const auto knows = [&](int cell) {
        const std::vector<int> known = p.KnownSupplyPoints();
        return std::find(known.begin(), known.end(), cell) != known.end();
    };
    EXPECT_FALSE(knows(kEastSupplyPoint));

    // Two camps ordered at once, their settlers setting out from the known supply points: in
    // the east two cells from the supply point, in the middle by the gold.
    const int east = p.NearestCampSite(kEastSupplyPoint + 2 * 79 - 1);
    const int middle = CampSiteNextTo(p, GoodGold);
    ASSERT_TRUE(p.FoundCamp(middle));
    ASSERT_TRUE(p.FoundCamp(east));
    const auto made = [&](int cell) { return p.TownAt(cell)->Level > TownLevelSite; };
    for (int d = 0; d < 720 && !(made(east) && made(middle)); d += 5) p.PlayDays(5);
    ASSERT_TRUE(made(east) && made(middle));
    p.EnterTown(middle);
    EXPECT_TRUE(BuildAll(
        p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Well, BT_Armory, BT_Armory, BT_Armory}));
    Town* town = p.EnterTown(east);
    ASSERT_NE(town, nullptr);
    EXPECT_TRUE(knows(kEastSupplyPoint)) << "the camp's land reaches the supply point";
    EXPECT_TRUE(BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Well, BT_ScoutHut}));
    const auto surveyed = [&] {
        return town->ResourceSites[GoodGold] >= 6 && town->ResourceSites[GoodSilk] >= 3 &&
               town->ResourceSites[GoodFurs] >= 3 && town->ResourceSites[GoodOpium] >= 2;
    };
    for (int d = 0; d < 720 && !surveyed(); d += 10) p.PlayDays(10);
    ASSERT_TRUE(surveyed()) << "the scouts surveyed the sites around the camp";
    // The plans: the lodge, silk, management and the mine's first upgrade.
    for (int node : {GetBuildingType(BT_ResOffice)->UnlockNode, 79, 12, 35})
        EXPECT_TRUE(p.BuyTech(node)) << node;
    p.EnterTown(east);
    std::vector<int> plan;
    for (int good : {GoodGold, GoodSilk, GoodFurs, GoodOpium})
        plan.insert(plan.end(), size_t(town->ResourceSites[size_t(good)]), BuildKeyResource + good);
    plan.insert(plan.end(), 21, BT_Tent);
    plan.insert(plan.end(), 4, BT_Warehouse);
    plan.insert(plan.end(), 3, BT_Armory);
    EXPECT_TRUE(BuildAll(p, plan));
    // Trade posts one at a time, so that their caravans reach the supply point in turn.
    std::vector<const Unit*> routed;
    for (int i = 0; i < 4; ++i) {
        p.EnterTown(east);
        EXPECT_TRUE(p.Build(BT_TradePost));
        p.PlayDays(12);
        RouteNewCaravans(p, east, kEastSupplyPoint, routed);
    }

    bool saved = false, fortified = false;
    for (int y = 0; y < 40 && !p.Won() && p.TownAt(east); ++y) {
        for (int q = 0; q < 4; ++q) {
            p.PlayDays(90);
            RouteNewCaravans(p, east, kEastSupplyPoint, routed);
        }
        // Before the first wave: more hands and armories for the camp among the raiders' bases.
        if (!fortified && YearsPassed() >= 7) {
            ASSERT_NE(p.EnterTown(middle), nullptr);
            EXPECT_TRUE(
                BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Armory, BT_Armory, BT_Armory}));
            fortified = true;
        }
        if (!saved && p.Done(0)) {
            SaveAndLoadChangesNothing(p);
            saved = true;
            routed.clear(); // the loaded caravans are new objects, all of them routed
            for (Unit* caravan : p.CaravansFrom(east)) routed.push_back(caravan);
        }
    }
    EXPECT_TRUE(saved);
    ASSERT_TRUE(p.Won()) << p.GoalLine(2) << "; " << p.GoalLine(3) << " in " << p.Year();
    EXPECT_TRUE(p.Done(0) && p.Done(1) && p.Done(2) && p.Done(3));
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!\n\nYou survived a relentless attack"));
    EXPECT_EQ(p.CountGroups("finally have the Bandits on the run"), 1);
    EXPECT_GE(GetGameStats().Get(STAT_WEALTH), 1000000.0f);
    EXPECT_GT(HumanLedgerTotal("Raider Bounty"), 0.0);
    for (const char* good : {"Gold Bullion", "Silk", "Furs", "Opium"})
        EXPECT_GT(HumanLedgerTotal(std::string("Trade ") + good), 10000.0) << good;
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
    EXPECT_EQ(p.Map().Cell(marked).resource, GoodGemstones) << "the marker shows the gemstones";
    const int site = CampSiteNextTo(p, GoodGemstones); // the southern field comes first on the map
    ASSERT_GE(site, 0);
    Town* town = Settle(p, site);
    ASSERT_NE(town, nullptr);
    EXPECT_TRUE(BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Well, BT_ScoutHut}));
    for (int d = 0; d < 720 && !p.Done(0); d += 10) p.PlayDays(10);
    ASSERT_TRUE(p.Done(0)) << "the scouts found the gemstones";
    EXPECT_GT(town->ResourceSites[GoodGemstones], 0);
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
        if (!saved && GetGameStats().Get(STAT_EXPORTED + GoodGemstones) > 800.0f) {
            SaveAndLoadChangesNothing(p);
            saved = true;
        }
    }
    EXPECT_TRUE(saved) << "half the stones sold on the way";
    ASSERT_TRUE(p.Won()) << p.GoalLine(1) << " in " << p.Year();
    EXPECT_TRUE(p.Done(1));
    EXPECT_GE(GetGameStats().Get(STAT_EXPORTED + GoodGemstones), 1600.0f);
    EXPECT_TRUE(p.Done(2)) << "the bonus came past half way and was won by 1800, in " << p.Year();
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!\n\nCongratulations governor"));
}

} // namespace
