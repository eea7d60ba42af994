// Missions 14 to 17 played from the chapter command by the scripted player, on the shipped
// tables, maps and layout files, through commands, clicks and days only (missions 18 and 19 in
// levels_late_play_18_19_test.cpp). Missions 14 and 16 are won on their shipped purses. Mission
// 17 is won on its shipped purse in levels_late_play_17_test.cpp; here it is played on its former
// purse of $200,000 as far as that goes (both rivals beaten; a trade town; a mining town on its
// richest land), and its goals are passed from just below the wealth it asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "core/random.h"
#include "core/text_format.h"
#include "economy/goods.h"
#include "economy/market.h"
#include "economy/markup.h"
#include "economy/period_ledger.h"
#include "economy/supply_point.h"
#include "economy/town.h"
#include "missions/levels_late.h"
#include "missions/levels_middle.h"
#include "missions/campaign_plans_late.h"
#include "missions/caravan_moves.h"
#include "missions/city_builder.h"
#include "missions/conquest_moves.h"
#include "missions/late_city_moves.h"
#include "missions/playthrough_moves.h"
#include "missions/scripted_player.h"
#include "missions/tech_tree.h"
#include "pack/pack_fixture.h"
#include "world/diplomacy.h"
#include "world/game_stats.h"
#include "world/unit.h"
#include "world/player.h"
#include "world/world_map.h"

namespace {

using missiontest::OpenTradeTown;
using missiontest::ScriptedPlayer;
using missiontest::SinewsOutcome;
using missiontest::TownCellsOf;

// The shipped "MissionTech" with one mission's starting capital replaced.
std::string ShippedMissionTech(int mission, int capital) {
    std::istringstream in(econtest::ReadGameTable("MissionTech.csv"));
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.find(",StartingCapital,") != std::string::npos) {
            std::vector<std::string> cells;
            std::stringstream fields(line);
            for (std::string f; std::getline(fields, f, ',');) cells.push_back(f);
            cells[size_t(2 + mission)] = std::to_string(capital);
            line.clear();
            for (size_t i = 0; i < cells.size(); ++i) line += (i ? "," : "") + cells[i];
        }
        out += line + "\n";
    }
    return out;
}

using missiontest::CaravanDispatch;
using missiontest::HumanLedgerSum;

class LatePlaythrough : public ::testing::Test {
protected:
    BuiltPackSelection pack; // the layout files come from the pack
};

// Mission 14 by its shared plan (campaign_plans_late.h), from the generator's first state, as a
// test starts.
SinewsOutcome PlaySinews(bool saveAndLoad) {
    GameSrand(1);
    ScriptedPlayer p;
    return missiontest::PlaySinews(p, saveAndLoad);
}

TEST_F(LatePlaythrough, SinewsTheMongoliansStirredIntoRevoltOnBorrowedMoney) {
    ASSERT_TRUE(pack.Open());
    const SinewsOutcome saved = PlaySinews(true);
    EXPECT_EQ(saved.afterLoad, saved.beforeSave);
    EXPECT_GE(saved.log.successes, 3)
        << "every settlement changed hands; crushed " << saved.log.crushed << "; " << saved.end;
    EXPECT_LE(saved.year, 1751);
    const SinewsOutcome straight = PlaySinews(false);
    EXPECT_EQ(straight.end, saved.end) << "the save and load changed nothing of the outcome";
}

// Mission 16 by its shared plan (campaign_plans_late.h): a trade town between the eastern supply
// points, whose caravans carry goods both ways.
TEST_F(LatePlaythrough, ColdWonByATradeTownBetweenTheEasternSupplyPoints) {
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p;
    missiontest::PlayCold(p);
    EXPECT_TRUE(p.Won()) << p.GoalLine(0);
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!\n\nYou have created a strong"));
    EXPECT_TRUE(p.Done(0));
    EXPECT_TRUE(p.Done(1)) << "the fortress";
    EXPECT_TRUE(p.Done(4)) << "the bonus, by 1820; won in " << p.Year();
    EXPECT_EQ(p.CountGroups("Build a Casino to offer great recreation"), 1);
    EXPECT_GT(HumanLedgerTotal("Trade Gold Bullion"), 10000.0);
    EXPECT_GT(HumanLedgerTotal("Trade Gemstones"), 10000.0);
}

// Mission 17's goals from a purse just below its $5,000,000: with no town the wealth rises only by
// the allowance, $2,400 a year at first, which carries it over the line; the hints of the
// hospital and the factory come on the way, and the bonus with the win.
TEST_F(LatePlaythrough, EvilAFortuneBuiltUpWithTheMonthlyAllowance) {
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p(ShippedMissionTech(17, 4995000));
    ASSERT_TRUE(p.Start(17));
    EXPECT_EQ(p.game->players[2]->name, "Scythia");
    EXPECT_EQ(p.game->players[3]->name, "Prussia");
    // The wealth stands just below 5,000,000: the allowance carries it over within the years. A
    // save and load after the first year keeps the purse, the goals and the day.
    p.Days(360);
    const std::string beforeSave = missiontest::OutcomeSnapshot(p);
    ASSERT_TRUE(p.SaveAndLoad());
    EXPECT_EQ(missiontest::OutcomeSnapshot(p), beforeSave);
    for (int year = 1; year < 4 && !p.Won(); ++year) p.Days(360);
    EXPECT_TRUE(p.Won());
    EXPECT_TRUE(p.Done(0));
    EXPECT_EQ(p.CountGroups("Build a Hospital in a City"), 1);
    EXPECT_EQ(p.CountGroups("Build a Factory in a City"), 1);
    EXPECT_TRUE(p.Done(4));
    EXPECT_FALSE(p.Has(3)) << "the rivals still stand";
}

// Mission 17's table with its former purse of $200,000. The shipped purse is $400,000 now (the
// step after mission 16's $200,000 in the campaign's rising purses; the run that wins on it is in
// levels_late_play_17_test.cpp); the tests below show how far the small purse goes.
std::string EvilFormerPurse() {
    return missiontest::MissionTechWith(17, {{"StartingCapital", "200000"}});
}

// Mission 17 on its former purse of $200,000: its rivals found no town before the player has
// one, so a camp comes first; then, as in mission 14, every loan the bank offers and each rival's
// first town stirred into revolt. A faction at war without a settlement is beaten at its next
// council, and the goal to defeat every rival shows done. The $5,000,000 stays out of reach: the
// allowance brings $2,400 a year at first, and the revolts cost more than half the purse. The
// loans are repaid once both rivals are beaten. A save and load after the first revolt.
TEST_F(LatePlaythrough, EvilBothRivalsStirredIntoRevoltOnTheFormerPurse) {
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p(EvilFormerPurse());
    ASSERT_TRUE(p.Start(17));
    p.ClosePanel();
    EXPECT_EQ(int(p.game->GetHuman()->cash), 200000) << "the former purse";
    const WorldPos size = p.Map().WorldSize();
    const int home = p.NearestCampSite(CellId::FromWorld({size.x / 2, size.y / 2}));
    ASSERT_NE(missiontest::Settle(p, home), nullptr);
    EXPECT_TRUE(missiontest::BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, 34}));
    auto rivalTowns = [&](int f) { return missiontest::TownsOf(p, f).size(); };
    for (int m = 0; m < 24 && (rivalTowns(2) == 0 || rivalTowns(3) == 0); ++m) p.Days(30);
    ASSERT_GT(rivalTowns(2), 0u) << "Scythia settled once the player had a town";
    ASSERT_GT(rivalTowns(3), 0u) << "and Prussia";
    EXPECT_GT(missiontest::BorrowAll(p), 0);
    std::string beforeSave, afterLoad;
    const missiontest::ConquestLog first = missiontest::RevoltEveryTown(p, 2, 12, [&](int act) {
        if (act != 1) return;
        beforeSave = missiontest::OutcomeSnapshot(p);
        EXPECT_TRUE(p.SaveAndLoad());
        afterLoad = missiontest::OutcomeSnapshot(p);
    });
    EXPECT_EQ(afterLoad, beforeSave);
    const missiontest::ConquestLog second = missiontest::RevoltEveryTown(p, 3, 12);
    EXPECT_GE(first.successes + second.successes, 2);
    for (int d = 0; d < 90 && LivingRivalCount() > 0; ++d) p.Days(1);
    ASSERT_EQ(LivingRivalCount(), 0);
    p.Days(1);
    EXPECT_TRUE(p.Done(3)) << "every rival defeated";
    PlayerHuman& human = *p.game->GetHuman();
    for (int offer = human.RepayOffer(); offer > 0 && human.cash >= offer;
         offer = human.RepayOffer())
        p.Command(CMD_LOAN_CHANGE, -offer);
    EXPECT_EQ(human.loanBalance, 0) << "the loans repaid";
    EXPECT_TRUE(p.Open(0));
    EXPECT_LT(GetHumanWealth(), 200000.0f) << "the revolts cost more than the allowance brought";
    EXPECT_FALSE(p.Won());
}

// The two known supply points whose prices differ most per unit carried, for the way between
// them.
std::pair<int, int> WidestPricedPair(const ScriptedPlayer& p) {
    const std::vector<int> known = p.KnownSupplyPoints();
    std::pair<int, int> best{-1, -1};
    float bestScore = 0.0f;
    for (size_t i = 0; i < known.size(); ++i)
        for (size_t j = i + 1; j < known.size(); ++j) {
            const Market* a = p.Map().MarketAt(known[i]);
            const Market* b = p.Map().MarketAt(known[j]);
            float spread = 0.0f;
            for (int g = 1; g < GoodCount; ++g)
                spread += std::fabs(a->Price(g, 1.0f, true) - b->Price(g, 1.0f, true));
            const WorldPos u = CellId::Centre(known[i]), v = CellId::Centre(known[j]);
            const float score = spread / std::hypot(u.x - v.x, u.y - v.y);
            if (score > bestScore) best = {known[i], known[j]}, bestScore = score;
        }
    return best;
}

// Mission 17's best trade on its former purse of $200,000: mission 16's trade town, founded
// between the two known supply points whose generated prices differ most for the way between
// them. It earns, but those markets are shallow: a point's price falls 0.8 % for every 5 units of
// a good sold there, rises as fast for every 5 bought, and only a tenth of the difference wears
// off each month. The town's trade brings about $20,000 in its first year and falls to about
// $9,000 by the fifth, little more than its wages, upkeep and camels; the wealth stays near
// $200,000. A save and load in the middle of the run.
TEST_F(LatePlaythrough, EvilATradeTownBetweenTheWidestPricedSupplyPointsOnTheFormerPurse) {
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p(EvilFormerPurse());
    ASSERT_TRUE(p.Start(17));
    p.ClosePanel();
    EXPECT_EQ(int(p.game->GetHuman()->cash), 200000) << "the former purse";
    const auto [west, east] = WidestPricedPair(p);
    ASSERT_GE(west, 0);
    const int site = missiontest::CampSiteBetween(p, west, east);
    CaravanDispatch caravans{p, site, {west, east}};
    ASSERT_NO_FATAL_FAILURE(
        OpenTradeTown(p, site, {BT_Chapel, BT_Saloon, BT_Surgery, BT_GuardPost}, caravans));
    std::vector<double> tradeByYear;
    double tradeBefore = HumanLedgerSum("Trade ");
    for (int year = 0; year < 5; ++year) {
        for (int q = 0; q < 4; ++q) {
            p.PlayDays(90);
            caravans.RouteNew();
        }
        tradeByYear.push_back(HumanLedgerSum("Trade ") - tradeBefore);
        tradeBefore = HumanLedgerSum("Trade ");
        if (year == 1) {
            ASSERT_TRUE(caravans.SaveAndLoad());
        }
        ASSERT_NE(p.EnterTown(site), nullptr);
        if (p.Human().GetCash() > 20000.0) missiontest::BuildAll(p, {BT_House, BT_House});
    }
    std::string figures;
    for (double t : tradeByYear) figures += " " + std::to_string(int(t));
    EXPECT_GT(tradeByYear.front(), 15000.0) << "the trade of each year:" << figures;
    for (double t : tradeByYear) EXPECT_GT(t, 5000.0) << figures;
    EXPECT_LT(tradeByYear.back(), tradeByYear.front())
        << "the points' prices wear down:" << figures;
    EXPECT_GT(GetHumanWealth(), 150000.0f);
    EXPECT_LT(GetHumanWealth(), 1000000.0f);
    EXPECT_EQ(p.CountGroups("Build a Hospital in a City"), 0) << "no hint before $1,000,000";
    EXPECT_TRUE(p.Open(0)) << p.GoalLine(0);
    EXPECT_FALSE(p.Won());
}

// Mission 17's rich land on its former purse of $200,000, the best money one town makes: a camp on
// the mountains with the most sites (gold, gemstones and ore, by the south-western supply point),
// scouts to survey them, then mines on every site found, houses, warehouses and trade posts whose
// caravans carry the metal and stones to the two nearest supply points; every year's earnings go
// into more gold and gemstone mines, houses, warehouses and trade posts. The wealth climbs by
// about $45,000 a year ($192,000 to $530,000-565,000 in eight years: gold and gemstones bring
// some $25,000 a year each, wages and upkeep cost $17,000). The town stops at 500 residents
// (more Citizens come only at a higher morale) and the points' prices fall with every unit sold
// there. A save and load in the middle of the run.
TEST_F(LatePlaythrough, EvilAMiningTownOnTheRichestLandOnTheFormerPurse) {
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p(EvilFormerPurse());
    ASSERT_TRUE(p.Start(17));
    p.ClosePanel();
    EXPECT_EQ(int(p.game->GetHuman()->cash), 200000) << "the former purse";
    const int site = RichestSite(p);
    ASSERT_NE(missiontest::Settle(p, site), nullptr);
    while (p.BuyTech(31)) {} // caravan roads
    ASSERT_TRUE(missiontest::BuyPlans(p, BT_ScoutHut));
    EXPECT_TRUE(
        missiontest::BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_ScoutHut, BT_ScoutHut}));
    p.PlayDays(150);
    p.RaiseTown(site, TownLevelTown);
    p.Days(1);
    const Town* town = p.EnterTown(site);
    ASSERT_NE(town, nullptr);
    for (int g : {GoodMinerals, GoodGold, GoodGemstones})
        EXPECT_GT(town->ResourceSites[size_t(g)], 0) << "the scouts found " << GoodName(g);
    std::vector<int> plan(10, BT_House);
    plan.insert(plan.end(), {BT_Well, BT_BuildingYard, BT_Warehouse, BT_Warehouse, BT_Warehouse});
    plan.insert(plan.end(), 4, BT_TradePost);
    EXPECT_TRUE(missiontest::BuildAll(p, plan));
    for (int round = 0; round < 3; ++round)
        for (int g = 0; g < GoodCount; ++g) {
            if (town->ResourceSites[size_t(g)] > 0 && missiontest::BuyPlans(p, 1000 + g)) {
                EXPECT_TRUE(missiontest::BuildAll(p, {1000 + g, BT_House})) << GoodName(g);
            }
        }
    CaravanDispatch caravans{p, site, missiontest::NearestSupplyPoints(p, site, 2)};
    ASSERT_EQ(caravans.points.size(), 2u);
    std::vector<float> wealth{GetHumanWealth()};
    for (int year = 0; year < 8; ++year) {
        for (int m = 0; m < 12; ++m) {
            p.PlayDays(30);
            caravans.RouteNew();
        }
        if (year == 3) {
            ASSERT_TRUE(caravans.SaveAndLoad());
        }
        wealth.push_back(GetHumanWealth());
        town = p.EnterTown(site);
        ASSERT_NE(town, nullptr);
        if (year % 2) missiontest::BuildAll(p, {BT_BuildingYard});
        for (int k = 0; k < 10 && p.Human().GetCash() > 40000.0; ++k)
            missiontest::BuildAll(p, {1000 + GoodGold, 1000 + GoodGemstones, BT_House, BT_House,
                                      BT_Warehouse, k % 2 ? BT_TradePost : BT_House});
    }
    std::string figures;
    for (float w : wealth) figures += " " + std::to_string(int(w));
    for (size_t y = 3; y < wealth.size(); ++y)
        EXPECT_GT(wealth[y], wealth[y - 1]) << "the wealth by year:" << figures;
    EXPECT_GT(wealth.back() - wealth.front(), 200000.0f) << figures;
    EXPECT_GT(HumanLedgerSum("Industry Sell Gold Bullion") + HumanLedgerSum("Trade Gold Bullion"),
              120000.0);
    EXPECT_GT(HumanLedgerSum("Industry Sell Gemstones") + HumanLedgerSum("Trade Gemstones"),
              120000.0);
    EXPECT_EQ(p.CountGroups("Build a Hospital in a City"), 0) << "no hint before $1,000,000";
    EXPECT_TRUE(p.Open(0)) << p.GoalLine(0);
}

// Mission 15 opens in a valley without supply points, its four sites surveyed, and the player
// settles by one of them.
TEST_F(LatePlaythrough, IsolationOpensWithItsSitesRevealedAndNoTradePartners) {
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(15));
    EXPECT_TRUE(p.Map().supplyPoints.empty());
    for (int site : IsolationSites) {
        EXPECT_TRUE(p.Map().Cell(site).flags & CELL_SURVEYED) << site;
        EXPECT_TRUE(p.Map().Cell(site).flags & CELL_EXPLORED) << site;
    }
    EXPECT_TRUE(p.hud->IsPanelOpen()) << "the introduction shows on the goals page";
    p.ClosePanel();
    p.PlayDays(1);
    EXPECT_EQ(p.GoalLine(0), "100 Nobles in a Town (0/100)");
    const int camp = p.NearestCampSite(IsolationSites[0]);
    ASSERT_GE(camp, 0);
    ASSERT_TRUE(p.FoundCamp(camp));
    p.PlayDays(60);
    ASSERT_TRUE(p.TownAt(camp));
    EXPECT_GT(p.TownAt(camp)->Level, TownLevelSite) << "the settlers made camp";
    EXPECT_TRUE(p.Open(0));
    EXPECT_FALSE(p.Has(1)) << "the palace waits for the nobles";
}

} // namespace
