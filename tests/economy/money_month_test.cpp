// One month of a town on the game's own tables, run through the town's real daily update: every
// line of its books is what the rules make of its people and buildings, worked out here by hand
// from the table rows (wages and taxes per head, upkeep per building, the day's output of a fully
// staffed building, the defence bought back, the units each producer hands to the market).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "economy_fixture.h"

#include "core/random.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "missions/scenario.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/game_stats.h"
#include "world/player.h"

namespace {

class CalmScenario : public Scenario {
public:
    bool ConsequencesActive() const override { return false; }
    void OnEvent(int, int) override {}
};

class TownMonth : public ::testing::Test {
protected:
    TownMonth() : lib(CSLibrary::Empty{}) {
        econtest::LoadGameTables(lib);
        game.CreatePlayers();
        game.scenario = &scenario;
        ResetWageMessageMonth();
        GameSrand(7);
        GetGameStats().Clear();
        Human().cash = 1000000.0;
        game.yearlyRandom = 2; // an average farming year
    }

    PlayerHuman& Human() { return *static_cast<PlayerHuman*>(game.players[0]); }

    // A complete building, fully staffed.
    void Place(Town* t, int key, int count = 1) {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(t->PlaceBuilding(key, UnplacedCell, UnplacedCell, true)) << key;
            Building* b = t->Buildings.back();
            b->Workers = b->JobCapacity();
        }
    }

    static const BuildingType& Row(int type) { return *GetBuildingType(type); }
    // What a fully staffed building of level 1 makes in a day at full efficiency.
    static float DailyOutput(int type) { return Row(type).Productivity / 30.0f * 0.9f; }

    CSLibrary lib;
    CMessageStream stream;
    CalmScenario scenario; // outlives the game that points at it
    Game game;
};

TEST_F(TownMonth, EveryLineOfTheBooksFollowsTheRules) {
    constexpr int Apartments = 2, Warehouse = 18, Mansion = 3, Workshop = 15, Chapel = 21,
                  Theatre = 10, Farm = 35, Mine = 36;
    constexpr int FarmOnFood = 1000, MineOnGold = 1007, WorkshopOfGoods = 2002;
    constexpr int Gold = 7;

    auto* t = new Town;
    t->Name = "Ledgerby";
    t->Owner = HUMAN_PLAYER;
    t->cell = 700;
    t->RaiseLevel(TownLevelCamp);
    game.towns.push_back(std::unique_ptr<Town>(t));
    t->ResourceSites[GoodFood] = 4;
    t->ResourceSites[Gold] = 2;
    // Beds exactly for the people, every job filled: nobody arrives, nobody is hired.
    Place(t, Apartments, 25);
    Place(t, Mansion, 10);
    Place(t, FarmOnFood, 2);
    Place(t, MineOnGold);
    Place(t, WorkshopOfGoods);
    Place(t, Theatre);
    Place(t, Chapel);
    Place(t, Warehouse, 7); // room for the reserves of a thousand people
    const float citizens = 25.0f * float(Row(Apartments).Capacity);
    const float nobles = 10.0f * float(Row(Mansion).Capacity);
    t->GetPopulation(PopCitizens)->count = citizens;
    t->GetPopulation(PopNobles)->count = nobles;
    t->PeakResidents = int(citizens + nobles);
    MarketTown& m = *t->Market;
    m.UpdateStorageCapacity();
    m.UpdateReserves();
    for (int g = 0; g < GoodCount; ++g) m.SetStock(g, 0.8f * m.goods[size_t(g)].Reserve);
    m.SetStock(GoodMinerals, 2.0f * m.goods[GoodMinerals].Reserve); // ore for the whole month
    ASSERT_GT(m.Stock(GoodMinerals), 30.0f * DailyOutput(Workshop) / GoodBasePrice(GoodMinerals));
    const double cashBefore = Human().cash;

    game.AdvanceDays(30);
    ASSERT_EQ(t->ClassCount(PopCitizens), citizens) << "the people stayed as they were";
    ASSERT_EQ(t->ClassCount(PopNobles), nobles);
    const Ledger& month = t->Economy->ledger.Get(LedgerLastMonth);
    auto line = [&](const std::string& label) { return month.SumLabel(label) / 2.0; };

    // People: a citizen earns 1/12 a day, a noble brings 5/6; a fifth of both comes back.
    float upkeep = 0.0f;
    for (const Building* b : t->Buildings) upkeep += b->TypeRow().Upkeep;
    const float defence = citizens / 20.0f; // the defence the town buys back, 1/180 a day at 100
    struct Expected {
        const char* label;
        double amount;
    };
    const Expected lines[] = {
        {"Wages", -citizens / 12.0 * 30.0},
        {"Taxes", 0.2 * (citizens / 12.0 + nobles * 5.0 / 6.0) * 30.0},
        {"Upkeep", -upkeep},
        {"Defense Recovery", -defence / 180.0 * 100.0 * 30.0},
    };
    for (const Expected& e : lines)
        EXPECT_NEAR(line(e.label), e.amount, 0.01 * std::fabs(e.amount)) << e.label;

    // Producers: each day's value becomes units at the good's base price; the market pays its
    // own price, between a fifth of the base price and the shortage price.
    struct Made {
        int good;
        float units;
        const char* label;
    };
    const Made made[] = {
        {GoodFood, 2.0f * 30.0f * DailyOutput(Farm) / GoodBasePrice(GoodFood),
         "Industry Sell Food"},
        {Gold, 30.0f * DailyOutput(Mine) / GoodBasePrice(Gold), "Industry Sell Gold Bullion"},
        // A workshop's input is half the value: it buys value x of ore and makes twice the ore's
        // units of its good.
        {GoodGoods, 30.0f * 2.0f * DailyOutput(Workshop) / GoodBasePrice(GoodMinerals),
         "Industry Sell Goods"},
    };
    for (const Made& e : made) {
        EXPECT_NEAR(GetGameStats().Get(21 + e.good), e.units, 0.001f * e.units) << e.label;
        const double worth = line(e.label);
        EXPECT_NEAR(GetGameStats().Get(102 + e.good), worth, 0.01 * worth) << e.label;
        EXPECT_GT(worth, 0.2 * e.units * GoodBasePrice(e.good)) << e.label;
        EXPECT_LT(worth, 4.0 * e.units * GoodBasePrice(e.good)) << e.label;
    }
    EXPECT_NEAR(line("Goods Industry Buy Ore"),
                -30.0 * DailyOutput(Workshop) / GoodBasePrice(GoodMinerals) *
                    m.PriceAtStock(GoodMinerals, m.Stock(GoodMinerals)),
                0.6 * 30.0 * DailyOutput(Workshop))
        << "the ore it took, at about the market's price";

    // Services are sold to the people: something, never more than twice the day's amount at the
    // dearest price.
    for (auto [label, type] :
         {std::pair{"Consume Recreation", Theatre}, {"Consume Spiritual", Chapel}}) {
        EXPECT_GT(line(label), 0.0) << label;
        EXPECT_LE(line(label), 30.0 * 2.0 * DailyOutput(type) * 1.75) << label;
    }

    // The cash moved by exactly what the books say.
    EXPECT_NEAR(Human().cash - cashBefore, month.Net(LedgerTotal), 0.01);
}

} // namespace
