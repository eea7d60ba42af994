// The second tutorial on the shipped pack: a scripted player takes it from the chapter command to
// victory through the game's own commands and the passing of days, with a save and load on the
// way; and its rules one by one -- the supply points tuned once, the marked sites, the route goals,
// the needs lessons and the staged fire.
#include <algorithm>
#include <string>
#include <vector>

#include "core/random.h"
#include "economy/building.h"
#include "economy/goods.h"
#include "economy/market.h"
#include "economy/market_town.h"
#include "economy/supply_point.h"
#include "economy/town.h"
#include "missions/campaign_profile.h"
#include "missions/listeners.h"
#include "missions/tech_tree.h"
#include "missions/campaign_plans.h"
#include "missions/tutorial_player.h"
#include "missions/tutorials.h"
#include "world/caravan_list.h"
#include "world/game_stats.h"
#include "world/player.h"
#include "world/unit.h"

namespace {

constexpr int kTent = 0;
constexpr int kDates = 9, kCotton = 10;

class TutorialTwo : public ::testing::Test {
protected:
    tutorialtest::TutorialPlayer p;
    Game* const game = p.game;
    int First() const { return game->markers.at(0).cell; }
    int Second() const { return game->markers.at(1).cell; }
    Town* TownOn(int cell) const { return p.TownOn(cell); }
    bool Has(int goal) const { return p.Has(goal); }
    void BuildIn(int cell, int item, int count = 1) { p.BuildIn(cell, item, count); }
    void FoundCamp(int cell) { p.OrderCamp(cell); }
    bool Settled(int cell) const { return p.Settled(cell); }
    void RepairTheFire() { ASSERT_TRUE(p.RepairTheFire()); }
    // From the chapter command through the first town's building lessons, to the farming order.
    void PlayFirstTownLessons() {
        const std::string stop = missiontest::TutorialTwoFirstTown(p);
        ASSERT_TRUE(stop.empty()) << stop;
    }
    // Both markets' farm goods of every supply point: spans and price factors.
    std::vector<float> SupplyFarmGoods() const {
        std::vector<float> v;
        for (const SupplyPoint* p : GetWorldMap()->supplyPoints)
            for (int g : {kDates, kCotton}) {
                const SupplyGood& s = p->market->goods[size_t(g)];
                v.insert(v.end(), {s.SurplusSpan, s.ShortageSpan, s.PriceFactor});
            }
        return v;
    }
};

bool StartsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

// Won on each of the playthrough seeds.
class TutorialTwoPlay : public TutorialTwo, public ::testing::WithParamInterface<uint32_t> {};
INSTANTIATE_TEST_SUITE_P(Seeds, TutorialTwoPlay,
                         ::testing::ValuesIn(missiontest::kPlaythroughSeeds));

TEST_P(TutorialTwoPlay, PlayedFromTheChapterCommandToVictory) {
    FixClockSeed(GetParam());
    // The route goal closes with the route change; a save and a load there: the restored mission
    // is the saved one, its supply points tuned once.
    std::vector<int> closedBefore;
    bool saved = false;
    const missiontest::PlanOutcome o = missiontest::PlayTutorialTwo(p, [&](const std::string&) {
        EXPECT_TRUE(p.Done(21)) << "the route goal closes with the route change" << p.Caravans();
        const std::vector<float> tuned = SupplyFarmGoods();
        closedBefore = p.closed;
        ASSERT_TRUE(p.SaveAndLoad());
        const auto* tutorial = dynamic_cast<const STutorial2*>(GetCurrentScenario());
        ASSERT_NE(tutorial, nullptr);
        EXPECT_EQ(tutorial->firstSite, First());
        EXPECT_EQ(tutorial->secondSite, Second());
        EXPECT_EQ(tutorial->Listeners().size(), 15u);
        EXPECT_EQ(SupplyFarmGoods(), tuned);
        saved = true;
    });
    ASSERT_TRUE(o.won) << o.note;
    EXPECT_TRUE(saved);
    EXPECT_EQ(game->missionState, MISSION_WON);
    for (const Goal* g : GetGoalList()->goals) EXPECT_EQ(g->state, GOAL_DONE) << g->id;
    EXPECT_EQ(GetGoalList()->goals.size(), 24u);
    EXPECT_EQ(std::vector<int>(closedBefore.begin(), closedBefore.end()),
              std::vector<int>(p.closed.begin(), p.closed.begin() + long(closedBefore.size())));
    EXPECT_GE(GetGameStats().Get(STAT_MISSION), 2500.0f);
    // The main chain of orders as the player read them.
    const std::vector<std::string> heads = {
        "This area is rich in resources",
        "The Tents of a Camp are not suited",
        "The harsh environment of the wilderness",
        "Now is a good time to start exploring",
        "As always this Town will not be able to survive",
        "Effective trade and industry requires",
        "Good work, now to fill your new Warehouse",
        "Your Town is starting to work productively",
        "Good work governor, the people of " + TownOn(First())->Name,
        "There is Ore hidden somewhere",
        "Now you have a supply of Ore",
        "MISSION SUCCESS!",
    };
    size_t at = 0;
    for (const std::string& text : p.read)
        if (at < heads.size() && StartsWith(text, heads[at])) ++at;
    EXPECT_EQ(at, heads.size()) << "missing or out of order: "
                                << (at < heads.size() ? heads[at] : "");
    // The fire's alert and the route order come when they come, each once.
    for (const char* head : {"<#F00>* * * URGENT * * *<#>", "Your Towns are well matched"})
        EXPECT_EQ(std::count_if(p.read.begin(), p.read.end(),
                                [&](const std::string& t) { return StartsWith(t, head); }),
                  1)
            << head;
}

TEST_F(TutorialTwo, SupplyPointsAreTunedOnceWhenTheMissionBegins) {
    p.StartTutorial(1);
    p.ReadOrders();
    FoundCamp(First());
    const auto& points = GetWorldMap()->supplyPoints;
    ASSERT_GE(points.size(), 2u);
    const float base = 500.0f * TechFactor(24);
    for (size_t i = 0; i < points.size(); ++i) {
        const auto& goods = points[i]->market->goods;
        for (int g : {kDates, kCotton}) {
            EXPECT_FLOAT_EQ(goods[size_t(g)].SurplusSpan, 3.0f * base) << i << " " << g;
            EXPECT_FLOAT_EQ(goods[size_t(g)].ShortageSpan, 3.0f * base) << i << " " << g;
        }
        EXPECT_FLOAT_EQ(goods[11].SurplusSpan, base) << "other goods untouched";
    }
    // Cheap dates and dear cotton at the first, the other way round at the second.
    EXPECT_FLOAT_EQ(points[0]->market->goods[kDates].PriceFactor, 0.5f);
    EXPECT_FLOAT_EQ(points[0]->market->goods[kCotton].PriceFactor, 1.5f);
    EXPECT_FLOAT_EQ(points[1]->market->goods[kDates].PriceFactor, 1.5f);
    EXPECT_FLOAT_EQ(points[1]->market->goods[kCotton].PriceFactor, 0.5f);
    // Restoring the game, twice, keeps the tuned markets as they were saved.
    const std::vector<float> tuned = SupplyFarmGoods();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(p.SaveAndLoad());
        EXPECT_EQ(SupplyFarmGoods(), tuned) << "load " << round + 1;
    }
}

TEST_F(TutorialTwo, CampsGoOnlyOnTheMarkedSitesInTurn) {
    p.StartTutorial(1);
    p.ReadOrders();
    const Scenario* s = GetCurrentScenario();
    EXPECT_FALSE(s->AllowCampAt(Second())) << "the second site before the first camp";
    FoundCamp(Second());
    EXPECT_EQ(TownOn(Second()), nullptr);
    FoundCamp(First());
    ASSERT_TRUE(p.Done(0));
    EXPECT_DOUBLE_EQ(game->GetHuman()->ledger.Get(LedgerAllTime).SumLabel("Bonus Capital"),
                     PlaceTownBonus);
    EXPECT_TRUE(s->AllowCampAt(Second()));
    EXPECT_FALSE(s->AllowCampAt(Second() + 2)) << "any other site before the second camp";
}

TEST_F(TutorialTwo, RouteProfitCountsOnlyTradeBetweenTheTwoSites) {
    p.StartTutorial(1);
    auto* s = dynamic_cast<STutorial2*>(GetCurrentScenario());
    ASSERT_NE(s, nullptr);
    const int supply = GetWorldMap()->supplyPoints.at(0)->cell;
    const struct {
        int from, to;
        float profit;
        float counted;
    } trades[] = {
        {First(), Second(), 100.0f, 100.0f}, {Second(), First(), 50.0f, 150.0f}, // either way round
        {First(), supply, 400.0f, 150.0f},   {supply, Second(), 400.0f, 150.0f},
        {First(), First(), 400.0f, 150.0f},
    };
    for (const auto& t : trades) {
        s->OnCaravanTrade(t.from, t.to, t.profit);
        EXPECT_FLOAT_EQ(GetGameStats().Get(STAT_MISSION), t.counted) << t.from << " -> " << t.to;
    }
}

TEST_F(TutorialTwo, TheFireIsStagedOnceWhenGoodsSalesPassTheMark) {
    p.StartTutorial(1);
    p.ReadOrders();
    FoundCamp(First());
    ASSERT_TRUE(p.PlayUntil([&] { return Settled(First()); }, 400));
    BuildIn(First(), kTent, 2);
    p.PlayUntil([] { return false; }, 20);
    GameStats& stats = GetGameStats();
    stats.Add(STAT_MADE + GoodGoods, STutorial2::kFireThreshold); // exactly 75 sold
    p.PlayUntil([] { return false; }, 2);
    EXPECT_FALSE(Has(20)) << "75 is not past the mark";
    stats.Add(STAT_MADE + GoodGoods, 1.0f);
    p.PlayUntil([] { return false; }, 1);
    ASSERT_TRUE(GetGoalList()->IsGoalOpen(20));
    EXPECT_TRUE(GetCurrentScenario()->FireDrillActive());
    int burning = 0;
    for (const Building* b : TownOn(First())->Buildings) burning += b->FireCounter > 0;
    EXPECT_EQ(burning, 1);
    int alerts = 0;
    for (const GoalGroup* g : GetGoalList()->groups)
        alerts += StartsWith(g->message, "<#F00>* * * URGENT");
    EXPECT_EQ(alerts, 1);
    // Once staged, never again.
    RepairTheFire();
    EXPECT_TRUE(p.Done(20));
    EXPECT_FALSE(GetCurrentScenario()->FireDrillActive());
    p.PlayUntil([] { return false; }, 5);
    burning = 0;
    for (const Building* b : TownOn(First())->Buildings) burning += b->FireCounter > 0;
    EXPECT_EQ(burning, 0);
}

TEST_F(TutorialTwo, NeedsLessonsFollowOnlyOnceThePopularityOrderIsRead) {
    PlayFirstTownLessons();
    EXPECT_FALSE(GetCurrentScenario()->ConsequencesActive()) << "before the needs lesson";
    // Farmed food and alcohol (as the farms' sales count them) bring the popularity order.
    GetGameStats().Add(21, 250.0f);
    GetGameStats().Add(21 + 15, 100.0f);
    p.PlayUntil([&] { return Has(9); }, 3);
    ASSERT_TRUE(Has(9));
    EXPECT_TRUE(GetCurrentScenario()->ConsequencesActive());
    p.PlayUntil([] { return false; }, 5);
    EXPECT_EQ(GetGoalList()->FindGroupOfGoal(10), -1) << "before the order is read";
    p.ReadOrders();
    p.PlayUntil([] { return false; }, 1);
    EXPECT_TRUE(Has(10)) << "the well's lesson opens at once";
    EXPECT_FALSE(Has(11));
    p.PlayUntil([&] { return Has(11); }, 40);
    EXPECT_TRUE(Has(11)) << "the armory's after 30 days";
    EXPECT_FALSE(Has(12));
    // Each lesson given once.
    for (int goal : {10, 11, 12, 13}) {
        int groups = 0;
        for (const GoalGroup* g : GetGoalList()->groups)
            groups += std::count(g->goalIds.begin(), g->goalIds.end(), goal) > 0;
        EXPECT_EQ(groups, 1) << goal;
    }
}

} // namespace
