// Missions 2 to 5 played by the scripted player on the game's own tables: settling, building,
// the accounts, taxes, loans, wages and days passing; the missions close their own goals.
//
// Mission 2's and mission 5's trade profits are earned by the towns' caravans through the years,
// on the shipped purses; missions 2 to 5 are won on each playthrough seed (4 and 5 by the shared
// plans of campaign_plans.h). Threshold tests on a larger starting capital from a changed
// "MissionTech" cell look at the wealth goals' edges: they are not playthroughs. No test touches
// a goal: the missions read them on their own.
#include <gtest/gtest.h>

#include "core/random.h"
#include "core/text_format.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/market.h"
#include "economy/supply_point.h"
#include "missions/tech_tree.h"
#include "missions/levels_early.h"
#include "missions/levels_middle.h"
#include "missions/campaign_plans.h"
#include "missions/playthrough_moves.h"
#include "missions/scripted_player.h"
#include "ui/item_ref.h"
#include "ui/panel_type.h"
#include "world/game_stats.h"
#include "world/loc.h"

namespace {

using missiontest::ScriptedPlayer;

// The shipped "MissionTech" table with one cell changed (row name, mission index).
std::string MissionTechWith(const std::string& row, int mission, const std::string& value) {
    std::string csv = econtest::ReadGameTable("MissionTech.csv");
    size_t start = 0;
    std::string out;
    while (start < csv.size()) {
        size_t end = csv.find('\n', start);
        if (end == std::string::npos) end = csv.size();
        std::string line = csv.substr(start, end - start);
        const size_t nameAt = line.find(',') + 1;
        if (line.compare(nameAt, row.size() + 1, row + ",") == 0) {
            // Plain cells only up to the mission's column: count commas.
            size_t pos = nameAt + row.size() + 1;
            for (int m = 0; m < mission; ++m) pos = line.find(',', pos) + 1;
            const size_t stop = line.find(',', pos);
            line =
                line.substr(0, pos) + value + (stop == std::string::npos ? "" : line.substr(stop));
        }
        out += line + "\n";
        start = end + 1;
    }
    return out;
}

using missiontest::FirstHumanCaravan;

// --- mission 2

// Mission 2's shared plan (campaign_plans.h): a trade town beside the first supply point whose
// caravans earn the profit while its scouts find the resources.
class LevelBasicPlay : public ::testing::TestWithParam<uint32_t> {};
INSTANTIATE_TEST_SUITE_P(Seeds, LevelBasicPlay,
                         ::testing::ValuesIn(missiontest::kPlaythroughSeeds));

TEST_P(LevelBasicPlay, PlayedFromTheStartToVictory) {
    FixClockSeed(GetParam());
    ScriptedPlayer p;
    using missiontest::ScoutsDiscoveries;
    int seen = 0;
    float cash = 0.0f;
    bool saved = false;
    const missiontest::PlanOutcome o = missiontest::PlayLevelBasic(p, [&](const std::string& at) {
        if (at == "started") {
            EXPECT_EQ(p.GoalLine(0), "Scout 8 resource locations. (0/8)");
        } else if (at == "caravan") {
            EXPECT_FALSE(p.Has(3));
        } else if (at == "camels") {
            // Camels added before the trade hint ever came add the goal and close it at once.
            EXPECT_TRUE(p.Done(3));
        } else if (at == "month") {
            cash = p.Human().GetCash();
        } else if (at == "month played") {
            // Each find pays 20,000 and counts towards goal 0.
            const int found = ScoutsDiscoveries() - seen;
            if (found == 1 && !p.Done(0)) {
                EXPECT_NEAR(p.Human().GetCash() - cash, 20000.0f, 3000.0f) << "the finder's reward";
            }
            seen = ScoutsDiscoveries();
            if (p.Open(0)) {
                EXPECT_EQ(p.GoalLine(0),
                          "Scout 8 resource locations. (" + std::to_string(seen) + "/8)");
            }
        } else if (at == "scouted") {
            seen = ScoutsDiscoveries();
            cash = p.Human().GetCash();
        } else if (at == "later find") {
            // Later finds still pay and still count.
            EXPECT_EQ(ScoutsDiscoveries(), seen + 1);
            EXPECT_GT(p.Human().GetCash(), cash + 15000.0f);
            EXPECT_EQ(p.CountGroups("focus on your trade network"), 1) << "the trade hint, once";
            EXPECT_TRUE(p.Has(4)) << "the trade goals opened 60 days after the first find";
            EXPECT_TRUE(p.Done(3)) << "still done";
        } else if (at == "halfway") {
            // The bonus goal appears past half the target: a save and a load there.
            const float profit = GetGameStats().Get(STAT_TRADE_PROFIT);
            EXPECT_TRUE(p.Has(5)) << "bonus added past 62,500";
            EXPECT_EQ(p.GoalLine(4).rfind("Earn $125,000 from your trade routes. (", 0), 0u);
            ASSERT_TRUE(p.SaveAndLoad());
            EXPECT_EQ(GetGameStats().Get(STAT_TRADE_PROFIT), profit);
            saved = true;
        }
    });
    EXPECT_TRUE(saved);
    ASSERT_TRUE(o.won) << o.note;
    EXPECT_TRUE(p.Done(4));
    EXPECT_GE(GetGameStats().Get(STAT_TRADE_PROFIT), 125000.0f);
    // Six caravans of 60 camels earn the whole of it by 1714 (about $10,000 a year once the
    // warehouses are full): within the bonus's year.
    EXPECT_LE(p.Year(), 1715);
    EXPECT_TRUE(p.Done(5)) << "the bonus, won in " << p.Year();
    EXPECT_TRUE(p.LastMessageBegins(
        "MISSION SUCCESS!\n\nYou have settled well in this territory governor."));
}

TEST(LevelBasic, TheSurgeryHintComesOnceAfterAWellAcrossASaveAndLoad) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(2));
    Town* town = p.Settle(p.KnownSupplyPoints().at(0));
    ASSERT_NE(town, nullptr);
    const int site = town->cell;
    ASSERT_TRUE(p.Build(34)); // a well
    p.PlayDays(20);           // built
    EXPECT_EQ(p.CountGroups("Obtain the Surgery Plans"), 1);
    EXPECT_FALSE(p.Has(1)) << "delayed by 30 days";
    const GoalGroup* hint = GetGoalList()->groups.back();
    EXPECT_NE(hint->message.find("Plans from the <#ED7>Upgrade Page <&3><#><i0>\n\n" +
                                 BuildingInfoLine(32)),
              std::string::npos);
    EXPECT_TRUE(p.SaveAndLoad());
    p.EnterTown(site);
    ASSERT_TRUE(p.Build(34));
    p.PlayDays(40);
    EXPECT_EQ(p.CountGroups("Obtain the Surgery Plans"), 1) << "shown once";
    EXPECT_TRUE(p.Open(1)) << "the goal came with the hint";
    EXPECT_EQ(p.GoalLine(1), "Build a Surgery to supply medical care.");
    // Its plans are offered while the goal is open: bought, the surgery can be built.
    p.RaiseTown(site, TownLevelTown);
    p.PlayDays(60);
    EXPECT_FALSE(p.BuyTech(GetBuildingType(32)->UnlockNode)) << "the goods upgrade comes first";
    ASSERT_TRUE(p.BuyTech(GoodTypes()[GoodGoods].TechId));
    ASSERT_TRUE(p.BuyTech(GetBuildingType(32)->UnlockNode));
    p.EnterTown(site);
    ASSERT_TRUE(p.Build(32));
    EXPECT_TRUE(p.Done(1));
}

TEST(LevelBasic, TabsWithNothingToBuildAreHiddenInTheTownOnly) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(2));
    ASSERT_NE(p.hud->categoryTabs, nullptr);
    for (UIRect* tab : p.hud->categoryTabs->Children()) tab->visible = true;
    p.hud->Update();
    for (UIRect* tab : p.hud->categoryTabs->Children())
        EXPECT_TRUE(tab->visible) << "no town: left alone";

    ASSERT_NE(p.Settle(p.KnownSupplyPoints().at(0)), nullptr);
    p.hud->Update();
    UIRect* tabs = p.hud->categoryTabs;
    int shown = 0, hidden = 0;
    for (UIRect* tab : tabs->Children()) {
        const int category = tab->Command()->value;
        bool buildable = false;
        for (int type = 0; type <= 44; ++type) {
            const BuildingType* row = GetBuildingType(type);
            buildable = buildable || (row && row->Category == category && !IsBuildingLocked(type));
        }
        EXPECT_EQ(tab->visible, buildable) << category;
        (tab->visible ? shown : hidden) += 1;
    }
    EXPECT_GT(shown, 0);
    EXPECT_GT(hidden, 0) << "a new camp cannot build in every category";
}

// --- mission 4

// Mission 4 on its shipped purse of $100,000: a trade town midway between the first two supply
// points the player knows (69 and 87 days' march from it) with houses, water, repairs, a shrine
// and a saloon, room in the stores and up to four trade posts whose caravans take turns between
// the two points. They earn $5,000-6,000 a year (alcohol, weapons, spices, camels and horses),
// taxes $430 and worship $350, against wages of $2,200 and upkeep of $800; thieves and raiders
// take the rest, and the trade fades as raiders find the caravans. The wealth stays near
// $70,000-110,000 over the years: a trade town alone falls far short of $500,000. The export
// towns of the shared plan win on the same purse (EarlyWealthPlay below).
TEST(LevelFactions, ATradeTownOnTheShippedPurseFallsFarShortOfTheWealth) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(4));
    EXPECT_EQ(int(p.Human().GetCash()), 100000) << "the shipped purse";
    const std::vector<int> known = p.KnownSupplyPoints();
    ASSERT_GE(known.size(), 2u);
    const int west = known[0], east = known[1];
    const int site = missiontest::CampSiteBetween(p, west, east);
    ASSERT_NE(missiontest::Settle(p, site), nullptr);
    p.RaiseTown(site, TownLevelTown);
    p.Days(1);
    p.EnterTown(site);
    EXPECT_TRUE(missiontest::BuildAll(
        p, {BT_House, BT_House, BT_House, BT_House, BT_House, BT_House, BT_Well, BT_BuildingYard,
            BT_Shrine, BT_Saloon, BT_TradePost, BT_TradePost, BT_Warehouse, BT_Warehouse}));
    for (int m = 0; m < 12 * 6; ++m) {
        p.ClosePanel();
        Town* town = p.EnterTown(site);
        ASSERT_NE(town, nullptr) << "the town stands in " << p.Year();
        for (int n = town->CountBuildingsOfType(BT_TradePost);
             n < 4 && p.Human().GetCash() > 8000.0f; ++n)
            p.Build(BT_TradePost);
        size_t turn = 0;
        for (Unit* caravan : p.CaravansFrom(site)) {
            const int want = turn++ % 2 ? east : west;
            if (p.Map().CellAtWorld(caravan->destination) != want && caravan->AtHome())
                p.RouteCaravan(caravan, want);
        }
        p.PlayDays(30);
    }
    EXPECT_GT(GetGameStats().Get(STAT_TRADE_PROFIT), 12000.0f) << "the caravans' own profit";
    const float wealth = GetHumanWealth();
    EXPECT_GT(wealth, 60000.0f);
    EXPECT_LT(wealth, 250000.0f);
    EXPECT_TRUE(p.Open(0)) << p.GoalLine(0);
    EXPECT_FALSE(p.Has(1)) << "the bonus comes only above $250,000";
    EXPECT_FALSE(p.Won());
}

// A threshold test, not a playthrough: a purse above the goal closes it on the first day.
TEST(LevelFactions, ThresholdWealthOnARaisedPurseClosesTheGoalAndTheBonus) {
    ScriptedPlayer p(MissionTechWith("StartingCapital", 4, "520000"));
    ASSERT_TRUE(p.Start(4));
    EXPECT_EQ(GetPlayer(2)->name, "Prussia") << "the rival named from the mission's table";
    float top = 0.0f;
    EXPECT_TRUE(GetCurrentScenario()->CashFlowChartScale(top));
    EXPECT_FLOAT_EQ(top, 500000.0f);
    p.Days(1);
    EXPECT_TRUE(p.Done(0));
    EXPECT_TRUE(p.Done(1)) << "bonus added and met in " << p.Year();
    EXPECT_TRUE(p.Won());
}

TEST(LevelFactions, HardCutsOnlyTheStartingCapital) {
    ScriptedPlayer p(MissionTechWith("StartingCapital", 4, "520000"));
    ASSERT_TRUE(p.Start(4, 1));
    p.Days(1);
    EXPECT_FALSE(p.Won()) << "three quarters of 520,000 fall short";
    EXPECT_EQ(p.GoalLine(0).rfind("Achieve Wealth of $500,000. (39", 0), 0u) << p.GoalLine(0);
    EXPECT_TRUE(p.Open(1)) << "the same bonus threshold";
}

TEST(LevelFactions, TheBonusIsMissedOnTheFirstDayAfterItsYear) {
    ScriptedPlayer p(MissionTechWith("StartingCapital", 4, "260000"));
    ASSERT_TRUE(p.Start(4));
    p.Days(1);
    ASSERT_TRUE(p.Open(1)) << "wealth above 250,000 in 1708";
    EXPECT_EQ(p.GoalLine(0).rfind("Achieve Wealth of $500,000. (", 0), 0u) << p.GoalLine(0);
    EXPECT_EQ(p.GoalLine(1), "Complete Objectives before 1728. (Bonus)");
    while (p.Year() <= 1728 && !p.Won()) p.Days(30);
    p.Days(1);
    EXPECT_TRUE(p.Failed(1));
    EXPECT_FALSE(p.Won());
}

// --- mission 5

// The finance course: a town beside the supply point the player knows, its hall (the accounts
// lesson), taxes at 40 % (the loan lesson), a loan (the chapel lesson), the chapel bought and
// built (the wages lesson), wages lowered. Returns the town's cell, or -1.
int PlayTheFinanceCourse(ScriptedPlayer& p) {
    EXPECT_FALSE(GetCurrentScenario()->ConsequencesActive()) << "hazards wait for the tax lesson";
    EXPECT_TRUE(p.Open(0));
    EXPECT_EQ(p.GoalLine(1), "Make Trade Profits of $50,000 (0/50,000)");
    Town* town = p.Settle(p.KnownSupplyPoints().at(0));
    if (!town) return -1;
    const int site = town->cell;

    // A town hall makes the town: the accounts lesson follows.
    p.RaiseTown(site, TownLevelTown);
    for (int d = 0; d < 120 && !p.Done(0); d += 5) p.PlayDays(5);
    EXPECT_TRUE(p.Done(0));
    p.Days(1);
    EXPECT_TRUE(p.Open(3));
    p.EnterTown(site);
    p.Command(CMD_SHOW_PANEL, PANEL_CASH_FLOW);
    EXPECT_TRUE(p.Done(3));
    p.ClosePanel();
    p.Days(1);
    EXPECT_TRUE(p.Open(4));
    EXPECT_TRUE(GetCurrentScenario()->ConsequencesActive());

    // Taxes up to 40 %: the loan lesson.
    for (int i = 0; i < 20 && !p.Done(4); ++i) p.Command(CMD_TAX_UP);
    EXPECT_TRUE(p.Done(4));
    p.Days(1);
    EXPECT_TRUE(p.Open(5));
    p.Command(CMD_LOAN_CHANGE, p.game->GetHuman()->LoanOffer());
    EXPECT_TRUE(p.Done(5));
    p.Days(1);
    EXPECT_TRUE(p.Open(6));
    EXPECT_EQ(p.CountGroups("Obtain the Chapel Plans from the <#ED7>Upgrade Page <&3><#><i0>"), 1);

    // Wages lowered before goal 8 exists do not count.
    p.EnterTown(site);
    p.Command(CMD_WAGE_DOWN);
    p.Command(CMD_WAGE_UP);
    // Its plans are offered on the upgrade page now, bought with the points of earlier wins.
    EXPECT_TRUE(p.BuyTech(GetBuildingType(BT_Chapel)->UnlockNode));
    p.EnterTown(site);
    EXPECT_TRUE(p.Build(BT_Chapel));
    EXPECT_TRUE(p.Done(6));
    p.Days(1);
    EXPECT_TRUE(p.Open(8));
    EXPECT_FALSE(p.Done(8));
    p.Command(CMD_WAGE_DOWN);
    EXPECT_TRUE(p.Done(8));
    return site;
}

// Mission 5's trade: the town lives beside one supply point, and a second one stands two and a
// half cells up the coast (46 days' march; the two far ones lie 260 and 290 days away, too far
// for any cargo). The caravans take turns between the two: what is cheap at one (goods, alcohol,
// spices, furs) is dear at the other (ore the other way), and the town's market passes the goods
// on. Trade posts are added up to four while the purse allows.
void TradeBetweenTheNearPoints(ScriptedPlayer& p, int site, int near) {
    p.ClosePanel();
    Town* town = p.EnterTown(site);
    ASSERT_NE(town, nullptr);
    int posts = town->CountBuildingsOfType(BT_TradePost);
    for (; posts < 4 && p.Human().GetCash() > 8000.0f; ++posts) p.Build(BT_TradePost);
    std::vector<int> points{near};
    for (const SupplyPoint* point : p.Map().supplyPoints) {
        Unit* caravan = FirstHumanCaravan(*p.game);
        if (caravan && point->cell != near && caravan->CargoShare(site, point->cell) >= 0.5f)
            points.push_back(point->cell);
    }
    size_t turn = 0;
    for (Unit* caravan : p.CaravansFrom(site)) {
        const int want = points[turn++ % points.size()];
        if (p.Map().CellAtWorld(caravan->destination) != want && caravan->AtHome())
            p.RouteCaravan(caravan, want);
    }
}

// The course, then the town's first buildings (houses, water, repairs, a shrine and a saloon for
// the people's needs, room in the stores) and two trade posts; then years of trade until the
// caravans have earned the whole $50,000, with a save and a load on the way. Returns the town's
// cell, or -1.
int PlayTheCourseAndTheTrade(ScriptedPlayer& p) {
    const int near = p.KnownSupplyPoints().at(0);
    const int site = PlayTheFinanceCourse(p);
    if (site < 0) return -1;
    p.EnterTown(site);
    for (int type :
         {BT_House, BT_House, BT_House, BT_House, BT_House, BT_House, BT_Well, BT_BuildingYard,
          BT_Shrine, BT_Saloon, BT_TradePost, BT_TradePost, BT_Warehouse, BT_Warehouse})
        EXPECT_TRUE(p.Build(type)) << type;
    bool saved = false;
    for (int m = 0; m < 12 * 12 && !p.Done(1); ++m) {
        TradeBetweenTheNearPoints(p, site, near);
        p.PlayDays(30);
        if (!saved && GetGameStats().Get(STAT_TRADE_PROFIT) > 15000.0f) {
            if (!p.SaveAndLoad()) return -1;
            saved = true;
        }
    }
    EXPECT_TRUE(saved);
    return site;
}

// On the shipped purse of $75,000 the caravans earn about $8,000 a year (goods bought for about
// $1 at the second point and sold for $16 beside the town make $3,000 of it; alcohol $1,500,
// ore, spices and furs about $1,000 each): the $50,000 are earned by about 1718. The wealth goal
// opens then and stays out of reach: with taxes ($800) the town takes in about $9,000 a year and
// pays $4,000-4,500 (wages $2,000, upkeep $900, interest, thieves and raiders), so it nets
// $4,000-5,000 a year and $400,000 would take some sixty years more on this plan. The export
// town of the shared plan wins the course on the same purse (EarlyWealthPlay below).
TEST(LevelDeathAndTaxes, TheTradeProfitEarnedOnTheShippedPurse) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(5));
    EXPECT_EQ(int(p.Human().GetCash()), 75000) << "the shipped purse";
    const int site = PlayTheCourseAndTheTrade(p);
    ASSERT_GE(site, 0);
    ASSERT_TRUE(p.Done(1)) << p.GoalLine(1) << " in " << p.Year();
    EXPECT_GE(GetGameStats().Get(STAT_TRADE_PROFIT), 50000.0f);
    EXPECT_LE(p.Year(), 1722);
    EXPECT_GT(HumanLedgerTotal("Trade Goods"), 5000.0) << "goods carried from the second point";
    p.Days(1);
    ASSERT_TRUE(p.Open(2));
    EXPECT_EQ(p.GoalLine(2).rfind("Achieve Wealth $", 0), 0u) << p.GoalLine(2);
    // Three years more: the caravans keep earning, the wealth stays far below its target.
    const float profit = GetGameStats().Get(STAT_TRADE_PROFIT);
    for (int m = 0; m < 12 * 3; ++m) {
        TradeBetweenTheNearPoints(p, site, p.KnownSupplyPoints().at(0));
        p.PlayDays(30);
    }
    EXPECT_GT(GetGameStats().Get(STAT_TRADE_PROFIT), profit + 15000.0f);
    EXPECT_LT(GetHumanWealth(), 200000.0f);
    EXPECT_FALSE(p.Won());
}

// A threshold test, not a playthrough: on a larger purse ($450,000 from a changed "MissionTech"
// cell) the wealth goal is met on the day it opens, once the caravans have earned the trade
// profit, and the course and the trade end the mission.
TEST(LevelDeathAndTaxes, ThresholdWealthOnARaisedPurseEndsTheCourse) {
    ScriptedPlayer p(MissionTechWith("StartingCapital", 5, "450000"));
    ASSERT_TRUE(p.Start(5));
    ASSERT_GE(PlayTheCourseAndTheTrade(p), 0);
    EXPECT_TRUE(p.Done(9) || p.Open(9)) << "bonus offered above 300,000 by 1727";
    ASSERT_TRUE(p.Done(1)) << p.GoalLine(1);
    for (int d = 0; d < 60 && !p.Won(); d += 10) p.Days(10);
    EXPECT_TRUE(p.Done(2));
    ASSERT_TRUE(p.Won());
    EXPECT_TRUE(p.Done(9));
    EXPECT_TRUE(p.LastMessageBegins(
        "MISSION SUCCESS!\n\nOutstanding work! You have created a wealthy society"));
}

TEST(LevelDeathAndTaxes, OnlyFursOpenTheLodgeLesson) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(5));
    const size_t groups = GetGoalList()->groups.size();
    // Food: only the framework's message.
    GetCurrentScenario()->OnEvent(EVENT_RESOURCE_DISCOVERED, 0);
    EXPECT_EQ(GetGoalList()->groups.size(), groups);
    GetCurrentScenario()->OnEvent(EVENT_RESOURCE_DISCOVERED, 6);
    GetCurrentScenario()->OnEvent(EVENT_RESOURCE_DISCOVERED, 6); // before the first hint has opened
    EXPECT_EQ(p.CountGroups("Obtain the Lodge Plans from the <#ED7>Upgrade Page <&3><#><i0>"), 1);
    EXPECT_GE(GetTechTree()->Level(GetBuildingType(37)->UnlockNode), 0) << "offered for points";
    p.Days(1);
    EXPECT_EQ(p.GoalLine(7), "Build a Lodge to Hunt for Furs.");
}

TEST(LevelDeathAndTaxes, TaxesRaisedBeforeTheAccountsSkipAhead) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(5));
    ASSERT_NE(p.Settle(p.KnownSupplyPoints().at(0)), nullptr);
    for (int i = 0; i < 20 && !p.Has(4); ++i) p.Command(CMD_TAX_UP);
    EXPECT_TRUE(p.Done(4)) << "added and closed at once";
    EXPECT_FALSE(p.Has(3));
    p.Days(1);
    EXPECT_TRUE(p.Open(5)) << "the loan lesson follows";
}

// --- missions 4 and 5 won on their shipped purses

// The shared plans of campaign_plans.h, days played as frames on each playthrough seed: towns that
// work every site of their land, dearest goods first, and send caravans from a trade post for
// every two producers (more while money lies idle) to the three nearest supply points; few
// services, no loans beyond the lesson's. Mission 4's thin land takes three towns whose caravans
// keep their first ten camels (won in 1733-1734); mission 5's caravans grow to sixty.
class EarlyWealthPlay : public ::testing::TestWithParam<uint32_t> {};
INSTANTIATE_TEST_SUITE_P(Seeds, EarlyWealthPlay,
                         ::testing::ValuesIn(missiontest::kPlaythroughSeeds));

TEST_P(EarlyWealthPlay, RivalColonistsWonOnTheShippedPurseByExportTowns) {
    FixClockSeed(GetParam());
    ScriptedPlayer p;
    const missiontest::PlanOutcome o = missiontest::PlayRivalColonists(p);
    ASSERT_TRUE(o.won) << o.note;
    EXPECT_TRUE(p.Done(0)) << "the wealth of $500,000 seen on a daily pass";
    EXPECT_GT(missiontest::IncomeBySource::Read().trade, 100000.0) << o.note;
    EXPECT_LE(o.year, 1736) << "the pace of a good player on this land; " << o.note;
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!\n\nGreat work governor"));
}

TEST_P(EarlyWealthPlay, TaxCollectorWonOnTheShippedPurseWithEveryLessonByItsBonusYear) {
    FixClockSeed(GetParam());
    ScriptedPlayer p;
    const missiontest::PlanOutcome o = missiontest::PlayDeathAndTaxes(p);
    ASSERT_TRUE(o.won) << o.note;
    for (int goal : {0, 1, 2, 3, 4, 5, 6, 8}) EXPECT_TRUE(p.Done(goal)) << goal << ": " << o.note;
    EXPECT_GE(GetGameStats().Get(STAT_TRADE_PROFIT), 50000.0f);
    EXPECT_LE(o.year, 1727) << o.note;
    EXPECT_TRUE(p.Done(9)) << "the bonus";
    EXPECT_TRUE(p.LastMessageBegins(
        "MISSION SUCCESS!\n\nOutstanding work! You have created a wealthy society"));
}

// --- mission 3

TEST(LevelBandits, CampsOnlyOnTheMarkedSitesUntilTheyAreTowns) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(3));
    auto* mission = static_cast<SLevelBandits*>(GetCurrentScenario());
    ASSERT_EQ(p.game->markers.size(), 2u);
    EXPECT_EQ(mission->siteA, p.game->markers[0].cell);
    EXPECT_EQ(mission->siteB, p.game->markers[1].cell);
    EXPECT_EQ(p.game->camps.size(), 4u);
    EXPECT_TRUE(p.game->markers[0].flag);

    // Anywhere else is refused.
    const int elsewhere = p.NearestCampSite(mission->siteA);
    EXPECT_TRUE(elsewhere == mission->siteA || elsewhere == mission->siteB);
    EXPECT_FALSE(mission->AllowCampAt(mission->siteA + 1));
    ASSERT_TRUE(p.FoundCamp(mission->siteA));
    EXPECT_FALSE(p.game->markers[0].flag) << "its marker goes";
    EXPECT_TRUE(p.game->markers[1].flag);
    ASSERT_TRUE(p.FoundCamp(mission->siteB));
    for (int d = 0; d < 360 && !p.Done(0); d += 5) p.PlayDays(5);
    EXPECT_TRUE(p.Done(0));
    EXPECT_EQ(p.GoalLine(1), "Upgrade your Camps to Towns. (0/2)");

    p.RaiseTown(mission->siteA, TownLevelTown);
    p.RaiseTown(mission->siteB, TownLevelTown);
    for (int d = 0; d < 120 && !p.Done(1); d += 5) p.PlayDays(5);
    ASSERT_TRUE(p.Done(1));
    EXPECT_TRUE(mission->AllowCampAt(mission->siteA + 1)) << "free to settle anywhere now";
    p.Days(1);
    EXPECT_TRUE(p.Open(2));
    EXPECT_TRUE(p.Open(3));
}

} // namespace

namespace {

class LevelBanditsPlay : public ::testing::TestWithParam<uint32_t> {};
INSTANTIATE_TEST_SUITE_P(Seeds, LevelBanditsPlay,
                         ::testing::ValuesIn(missiontest::kPlaythroughSeeds));

TEST_P(LevelBanditsPlay, PlayedFromTheStartToVictory) {
    FixClockSeed(GetParam());
    ScriptedPlayer p;
    float cash = 0.0f;
    const missiontest::PlanOutcome o = missiontest::PlayLevelBandits(p, [&](const std::string& at) {
        if (at == "routes") {
            // A changed route counts at once, without waiting for the day.
            EXPECT_TRUE(p.Done(2)) << p.GoalLine(2);
            EXPECT_FALSE(p.Done(3));
        } else if (at == "town route") {
            EXPECT_TRUE(p.Done(3));
        } else if (at == "camp found") {
            const int explored = SLevelBandits::CountExploredCamps();
            EXPECT_EQ(p.GoalLine(4),
                      "Discover the Bandits Camps. (" + std::to_string(explored) + "/4)");
            cash = p.Human().GetCash();
        } else if (at == "tribute") {
            EXPECT_TRUE(p.Done(5));
            EXPECT_GT(p.Human().GetCash(), cash + 70000.0f)
                << "80,000 bonus capital, less the tribute";
        }
    });
    ASSERT_TRUE(o.won) << o.note;
    EXPECT_EQ(p.GoalLine(7), "Destroy the Bandit Camps. (4/4)");
    EXPECT_LE(p.Year(), 1712);
    EXPECT_TRUE(p.Done(8)) << "won by 1712: the bonus is met";
    EXPECT_TRUE(p.LastMessageBegins(
        "MISSION SUCCESS!\n\nCongratulations, the bandits in this region have been "
        "defeated"));
}

} // namespace
