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
#include "missions/scenario.h"
#include "missions/scripted_player.h"
#include "missions/tech_tree.h"
#include "pack/pack_fixture.h"
#include "world/game_stats.h"
#include "world/world_map.h"

namespace {

using missiontest::CaravanDispatch;
using missiontest::HumanLedgerSum;
using missiontest::ScriptedPlayer;

// The free cells with the most resource sites within two rings, each at least three cells from
// the others: one camp ordered on each, best first.
std::vector<int> FoundCampsOnTheRichestLand(ScriptedPlayer& p, size_t count) {
    std::vector<int> sites;
    while (sites.size() < count) {
        std::vector<std::pair<int, int>> candidates;
        for (int cell = 0; cell < p.Map().CellCount(); ++cell) {
            if (!p.Map().CanFoundTown(cell, HUMAN_PLAYER)) continue;
            bool apart = true;
            for (int s : sites) apart = apart && missiontest::CellDistance(s, cell) >= 3.0f;
            if (!apart) continue;
            const auto land = missiontest::CityBuilder::LandAround(p.Map(), cell);
            candidates.push_back({land.food + land.ore + land.luxuries, cell});
        }
        std::sort(candidates.rbegin(), candidates.rend());
        const auto founded = std::find_if(candidates.begin(), candidates.end(),
                                          [&](const auto& c) { return p.FoundCamp(c.second); });
        if (founded == candidates.end()) break;
        sites.push_back(founded->second);
    }
    return sites;
}

// One more building on the site good the town works least (fewest buildings per site), with a
// house for its workers: the land's goods spread over the supply points' markets, and no site is
// crowded (a site's yield falls with every building past the first).
bool BuildOnTheLeastWorkedSite(ScriptedPlayer& p, const Town& town) {
    int best = -1;
    float bestRatio = 0.0f;
    for (int g = 0; g < GoodCount; ++g) {
        const int sites = town.ResourceSites[size_t(g)];
        if (sites <= 0 || ResourceBuildingForGood(g) < 0) continue;
        if (!missiontest::BuyPlans(p, BuildKeyResource + g)) continue;
        int worked = 0;
        for (const Building* b : town.Buildings) worked += b->SiteGood == g;
        const float ratio = float(worked) / float(sites);
        if (best < 0 || ratio < bestRatio) best = g, bestRatio = ratio;
    }
    return best >= 0 && missiontest::BuildAll(p, {BuildKeyResource + best, BT_House});
}

// Mission 17 on its shipped purse of $400,000, with the upgrades a player who won every
// objective of missions 0 to 16 brings: the caravan roads, deeper supply markets (trade
// agreements), management and the governor. The map's five supply points are all known. Three
// towns on the richest land (the gold and gemstone mountains by the south-western point and the
// farmland by the north-western one) work every site they find, in turn, keep their taxes at the
// top (the wages come back) and send ten trade posts' caravans to all five points, each good
// to wherever it pays. Every year each town adds four buildings on its least worked sites, with
// warehouses for room and trade posts. The towns stop at about 500 residents each; the supply
// points' prices fall with every unit sold, so the income levels off at $100,000-150,000 a year
// (industry sales ~$100,000, trade ~$85,000, wages less taxes ~$22,000, upkeep ~$20,000 and
// rising) and the wealth reaches $5,000,000 before the bonus year. A save and load in the
// middle.
TEST(EvilPlaythrough, WonByThreeMiningAndFarmingTownsTradingWithEverySupplyPoint) {
    BuiltPackSelection pack;
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p;
    // The campaign a player brings into the mission: every earlier mission won with every
    // objective done, scored by the profile itself (the points the tech page then offers).
    p.WinEarlierMissions(17, 0, true);
    ASSERT_TRUE(p.Start(17));
    p.ClosePanel();
    ASSERT_EQ(int(p.Human().GetCash()), 400000) << "the shipped purse";
    const std::vector<int> points = p.KnownSupplyPoints();
    ASSERT_EQ(points.size(), 5u) << "every supply point known";
    for (int node : {24, 31, 12, 20, 9, 32, 28, 7, 10})
        while (p.BuyTech(node)) {}
    EXPECT_EQ(GetTechTree()->Level(24), TechMaxLevel) << "trade agreements";

    const std::vector<int> sites = FoundCampsOnTheRichestLand(p, 3);
    ASSERT_EQ(sites.size(), 3u);
    auto allCamped = [&] {
        for (int s : sites)
            if (!p.TownAt(s) || p.TownAt(s)->Level <= TownLevelSite) return false;
        return true;
    };
    for (int d = 0; d < 360 && !allCamped(); d += 5) p.PlayDays(5);
    ASSERT_TRUE(allCamped());
    ASSERT_TRUE(missiontest::BuyPlans(p, BT_ScoutHut));
    for (int s : sites) {
        p.EnterTown(s);
        EXPECT_TRUE(missiontest::BuildAll(
            p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_ScoutHut, BT_ScoutHut}));
    }
    p.PlayDays(150); // the scouts survey the land
    for (int s : sites) p.RaiseTown(s, TownLevelTown);
    p.Days(1);
    std::vector<CaravanDispatch> caravans;
    for (int s : sites) {
        const Town* town = p.EnterTown(s);
        ASSERT_NE(town, nullptr);
        ASSERT_EQ(town->Level, TownLevelTown);
        std::vector<int> plan(14, BT_House);
        plan.insert(plan.end(), {BT_Well, BT_BuildingYard, BT_BuildingYard});
        plan.insert(plan.end(), 4, BT_Warehouse);
        plan.insert(plan.end(), 10, BT_TradePost);
        EXPECT_TRUE(missiontest::BuildAll(p, plan));
        for (int round = 0; round < 3; ++round)
            for (int g = 1; g < GoodCount; ++g)
                if (town->ResourceSites[size_t(g)] > 0 &&
                    missiontest::BuyPlans(p, BuildKeyResource + g))
                    missiontest::BuildAll(p, {BuildKeyResource + g, BT_House});
        for (int i = 0; i < 10; ++i) p.Command(CMD_TAX_UP);
        caravans.push_back(CaravanDispatch{p, s, points});
    }

    // The years, with the wealth and the money by ledger sector for the failure message.
    std::string figures;
    const char* const labels[] = {"Industry Sell", "Trade ", "Wages", "Taxes", "Upkeep"};
    double before[5] = {};
    float wealthBefore = GetHumanWealth();
    for (int year = 0; year < 45 && !p.Won(); ++year) {
        for (int m = 0; m < 12 && !p.Won(); ++m) {
            p.PlayDays(30);
            for (CaravanDispatch& c : caravans) c.RouteNew();
        }
        figures += "\n" + std::to_string(p.Year()) + " wealth " +
                   std::to_string(int(GetHumanWealth())) + " (" +
                   std::to_string(int(GetHumanWealth() - wealthBefore)) + ")";
        wealthBefore = GetHumanWealth();
        for (int i = 0; i < 5; ++i) {
            const double now = HumanLedgerSum(labels[i]);
            figures += std::string(" | ") + labels[i] + " " + std::to_string(int(now - before[i]));
            before[i] = now;
        }
        if (year == 10) {
            const std::string beforeSave = missiontest::OutcomeSnapshot(p);
            ASSERT_TRUE(p.SaveAndLoad());
            EXPECT_EQ(missiontest::OutcomeSnapshot(p), beforeSave);
            for (CaravanDispatch& c : caravans) c.Reload();
        }
        for (int s : sites) {
            const Town* town = p.EnterTown(s);
            ASSERT_NE(town, nullptr) << figures;
            if (year % 2) missiontest::BuildAll(p, {BT_BuildingYard});
            for (int k = 0; k < 4 && p.Human().GetCash() > 40000.0; ++k) {
                if (!BuildOnTheLeastWorkedSite(p, *town)) break;
                if (k % 2) missiontest::BuildAll(p, {BT_Warehouse});
                if (k % 4 == 3) missiontest::BuildAll(p, {BT_TradePost});
            }
        }
    }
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
