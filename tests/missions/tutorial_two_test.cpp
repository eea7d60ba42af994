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
#include "missions/tutorial_player.h"
#include "missions/tutorials.h"
#include "world/caravan_list.h"
#include "world/game_stats.h"
#include "world/player.h"
#include "world/unit.h"

namespace {

constexpr int kTent = 0, kHouse = 1, kSaloon = 7, kTradePost = 11, kBuildersYard = 17,
              kWarehouse = 18, kShrine = 24, kScoutHut = 27, kArmory = 29, kWell = 34;
constexpr int kFarmFood = 1000, kFarmAlcohol = 1015, kMineOre = 1001, kWorkshopGoods = 2002;
constexpr int kDates = 9, kCotton = 10;

class TutorialTwo : public ::testing::Test {
protected:
    tutorialtest::TutorialPlayer p;
    Game* const game = p.game;
    int First() const { return game->markers.at(0).cell; }
    int Second() const { return game->markers.at(1).cell; }
    Town* TownOn(int cell) const { return GetWorldMap()->TownAt(cell); }
    bool Has(int goal) const { return GetGoalList()->HasGoal(goal); }
    // Frames until the condition holds; a fire alert on the way is read and the fire repaired
    // at once, as the alert asks.
    bool Play(const std::function<bool()>& done, int maxDays) {
        const double end = game->dayClock + maxDays;
        for (;;) {
            const auto repairDue = [&] { return GetGoalList()->IsGoalOpen(20) && Worn(); };
            if (p.PlayUntil([&] { return done() || repairDue(); }, int(end - game->dayClock) + 1) &&
                !done()) {
                p.ReadOrders();
                RepairTheFire();
                if (!p.Done(20)) return false;
                continue;
            }
            return done();
        }
    }
    bool PlayDone(int goal, int maxDays) {
        return Play([&] { return p.Done(goal); }, maxDays);
    }
    std::string Caravans() const {
        std::string c = "\ncaravans";
        for (int i = 0; i < ListedCaravanCount(); ++i) {
            const Unit* u = NthCaravan(i);
            c += " " + std::to_string(GetWorldMap()->CellAtWorld(u->home)) + ">" +
                 std::to_string(GetWorldMap()->CellAtWorld(u->destination));
        }
        return c;
    }
    std::string Town2() const {
        const Town* t = TownOn(Second());
        std::string s =
            "\nworkers " + std::to_string(t->TotalWorkers) + "/" +
            std::to_string(int(t->TotalJobs)) + " pop " + std::to_string(t->PopulationTotal()) +
            " storage " + std::to_string(int(t->Market->StorageCapacity)) + " sites " +
            std::to_string(t->ResourceSites[0]) + "," + std::to_string(t->ResourceSites[1]) + "\n";
        for (const Building* b : t->Buildings)
            if (b->Type < 38)
                s += std::to_string(b->Type) + (b->IsComplete() ? "" : "*") + "(" +
                     std::to_string(b->Workers) + ") ";
        s += "\nstock";
        for (int g = 0; g < 20; ++g)
            if (t->Market->Stock(g) > 0.5f)
                s += " " + std::to_string(g) + "=" + std::to_string(int(t->Market->Stock(g)));
        return s;
    }
    std::string Status() const {
        std::string s = "day " + std::to_string(int(game->dayClock)) + ":";
        for (const Goal* g : GetGoalList()->goals)
            s += " " + std::to_string(g->id) + (g->state == GOAL_DONE ? "+" : "") + g->progress;
        return s;
    }
    void BuildIn(int cell, int item, int count = 1) {
        p.Act(CMD_VIEW_LOCATION_AT, cell);
        for (int i = 0; i < count; ++i) p.Act(CMD_QUICK_BUILD, item);
    }
    // The world map's popup on the town: "Upgrade to Town".
    void RaiseToTown(int cell) {
        p.Act(CMD_WORLD_MAP);
        p.PointAt(cell);
        p.Act(CMD_TOWN_LEVEL, 2);
    }
    void FoundCamp(int cell) {
        p.Act(CMD_WORLD_MAP);
        p.Act(CMD_ORDER_PLACE_CAMP);
        p.Click(cell);
    }
    bool Settled(int cell) const {
        const Town* t = TownOn(cell);
        return t && t->Level >= TownLevelCamp;
    }
    // A caravan of the town on the home cell, chosen in the caravans list, sent to the market on
    // the other cell through "Set Caravan Destination" and a click there. The one chosen is not
    // already on that route, nor the town's last caravan to a supply point.
    void RouteCaravan(int home, int to) {
        const CWorldMap* map = GetWorldMap();
        int pick = -1, toSupply = 0;
        for (int i = 0; i < ListedCaravanCount(); ++i) {
            const Unit* u = NthCaravan(i);
            if (map->CellAtWorld(u->home) != home) continue;
            const int end = map->CellAtWorld(u->destination);
            const bool supply = map->KnownMarketAt(end) && !map->TownAt(end);
            if (end == to) continue;
            if (supply && toSupply++ == 0) continue;
            pick = i;
        }
        if (pick < 0) return; // already on its way there
        p.Act(CMD_WORLD_MAP);
        game->selectedCaravan = pick; // the row's click
        p.Act(CMD_CARAVAN_MENU, pick);
        p.Act(CMD_ORDER_CARAVAN_ROUTE);
        GetHUD()->HidePopupMenu();
        p.Click(to);
        EXPECT_EQ(map->CellAtWorld(NthCaravan(pick)->destination), to);
    }
    int CaravansOf(int cell) const {
        int n = 0;
        for (int i = 0; i < ListedCaravanCount(); ++i)
            n += GetWorldMap()->CellAtWorld(NthCaravan(i)->home) == cell;
        return n;
    }
    // From the chapter command through the first town's building lessons, to the farming order.
    void PlayFirstTownLessons() {
        p.StartTutorial(1);
        p.ReadOrders();
        // The first camp, raised to a town.
        FoundCamp(First());
        ASSERT_TRUE(Play([&] { return Settled(First()); }, 400));
        RaiseToTown(First());
        p.PlayDays(1);
        p.ReadOrders();
        // Each building as its order asks.
        BuildIn(First(), kHouse, 4);
        for (int item : {kBuildersYard, kScoutHut, kTradePost, kWarehouse}) {
            ASSERT_TRUE(Play([&] { return GetGoalList()->FindGroupToShow(false) != -1; }, 30))
                << Status();
            p.ReadOrders();
            BuildIn(First(), item);
        }
        p.PlayDays(1);
        p.ReadOrders();
        ASSERT_TRUE(Has(7) && Has(8)) << Status();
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
    bool Worn() const {
        for (const Town* town : game->towns)
            for (const Building* b : town->Buildings)
                if (town->Owner == HUMAN_PLAYER && b->Type < 38 && b->NeedsRepair()) return true;
        return false;
    }
    // The burning building (or, when the fire is out, the most worn one): the view goes to its
    // town, the pointer rests on it and the repair is ordered from its page.
    void RepairTheFire() {
        Town* where = nullptr;
        Building* target = nullptr;
        for (Town* town : game->towns) {
            if (town->Owner != HUMAN_PLAYER) continue;
            for (Building* b : town->Buildings) {
                if (b->Type >= 38 || !b->NeedsRepair()) continue;
                const bool better = !target || (b->FireCounter > 0 && target->FireCounter <= 0) ||
                                    ((b->FireCounter > 0) == (target->FireCounter > 0) &&
                                     b->Damage > target->Damage);
                if (better) {
                    target = b;
                    where = town;
                }
            }
        }
        ASSERT_NE(target, nullptr);
        p.Act(CMD_VIEW_LOCATION_AT, where->cell);
        where->SelectedBuilding = target; // the pointer on it
        p.Act(CMD_REPAIR_BUILDING);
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
    PlayFirstTownLessons();
    // Food and alcohol, once the scouts have found them.
    ASSERT_TRUE(Play(
        [&] {
            return TownOn(First())->ResourceSites[0] > 0 && TownOn(First())->ResourceSites[15] > 0;
        },
        600));
    BuildIn(First(), kFarmFood);
    BuildIn(First(), kFarmAlcohol);
    BuildIn(First(), kTent);
    ASSERT_TRUE(Play([&] { return Has(9); }, 600)) << Status();
    p.ReadOrders();
    // The needs lessons, as they come, and more houses for the workers.
    BuildIn(First(), kHouse, 4);
    for (const auto& [goal, item] :
         {std::pair{10, kWell}, {11, kArmory}, {12, kSaloon}, {13, kShrine}}) {
        ASSERT_TRUE(Play([&, goal = goal] { return Has(goal); }, 120)) << Status();
        p.ReadOrders();
        BuildIn(First(), item);
    }
    ASSERT_TRUE(PlayDone(9, 900)) << Status();
    p.ReadOrders();

    // The second town, fed by a caravan from the first.
    FoundCamp(Second());
    ASSERT_TRUE(Play([&] { return Settled(Second()); }, 400));
    RaiseToTown(Second());
    p.PlayDays(1);
    p.ReadOrders();
    // What the first town taught: houses, repairs, water, scouts, trade and storage.
    BuildIn(Second(), kHouse, 5);
    for (int item : {kBuildersYard, kWell, kScoutHut, kTradePost, kWarehouse})
        BuildIn(Second(), item);
    BuildIn(First(), kTradePost);
    ASSERT_TRUE(Play([&] { return CaravansOf(First()) == 2; }, 200)) << Status();
    RouteCaravan(First(), Second());
    EXPECT_TRUE(p.Done(21)) << "the route goal closes with the route change";

    // A save and a load in the middle: the restored mission is the saved one, its supply points
    // tuned once.
    const std::vector<float> tuned = SupplyFarmGoods();
    const std::vector<int> closedBefore = p.closed;
    ASSERT_TRUE(p.SaveAndLoad());
    const auto* tutorial = dynamic_cast<const STutorial2*>(GetCurrentScenario());
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->firstSite, First());
    EXPECT_EQ(tutorial->secondSite, Second());
    EXPECT_EQ(tutorial->Listeners().size(), 15u);
    EXPECT_EQ(SupplyFarmGoods(), tuned);

    // Its own food, then ore, the goods upgrade and the workshop.
    ASSERT_TRUE(Play([&] { return TownOn(Second())->ResourceSites[0] > 0; }, 600));
    BuildIn(Second(), kFarmFood);
    ASSERT_TRUE(Play([&] { return TownOn(Second())->ResourceSites[1] > 0; }, 600));
    BuildIn(Second(), kMineOre);
    BuildIn(Second(), kWarehouse); // room for the ore
    BuildIn(Second(), kHouse, 2);
    ASSERT_TRUE(PlayDone(16, 1800)) << Status() << Town2();
    p.ReadOrders();
    // The first tutorial's win paid the points for it.
    ASSERT_TRUE(p.BuyTech(STutorial2::GoodsNode()));
    ASSERT_TRUE(PlayDone(17, 2)) << Status();
    BuildIn(Second(), kWorkshopGoods);
    BuildIn(Second(), kHouse);
    // The goods sold set the first town on fire: the player repairs.
    ASSERT_TRUE(PlayDone(19, 900)) << Status() << Town2();
    ASSERT_TRUE(Play([&] { return Has(23) && p.Done(20); }, 900)) << Status();
    p.ReadOrders();
    // The caravans between the towns earn the route's profit as they trade.
    ASSERT_TRUE(PlayDone(23, 1440)) << Status() << Caravans();
    EXPECT_TRUE(p.Done(23));
    ASSERT_TRUE(Play([&] { return game->missionState != MISSION_RUNNING; }, 2)) << Status();
    p.ReadOrders();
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
