// Markets: prices over stock against reserve, trades at the mean price, storage and reserves,
// caravan trades between markets, and supply points.

#include "money_fixture.h"

#include <cmath>

#include "core/sarc.h"
#include "economy/market.h"
#include "economy/supply_point.h"

using namespace moneytest;

namespace {

class MarketPrices : public MoneyGame {
protected:
    MarketPrices() {
        GoodTypes()[0].BasePrice = 10.0f;
        m = town->Market.get();
        m->StorageCapacity = 1e6f;
        m->goods[0].Reserve = 100.0f;
    }
    MarketTown* m = nullptr;
};

TEST_F(MarketPrices, PriceFollowsStockAgainstReserve) {
    struct Case {
        float stock, price;
    } cases[] = {
        {100, 10}, // at the reserve: the base price
        {0, 40},   // empty: (1 + 3) x base for the food good
        {50, 25},  // half short: r = -0.5, e = 3
        {150, 6},  // half over: r = 0.5, e = 0.8
        {200, 2},  // twice the reserve: 0.2 x base
        {250, 2},  // beyond that the price stays
    };
    for (const Case& c : cases) EXPECT_NEAR(m->PriceAtStock(0, c.stock), c.price, 1e-4) << c.stock;
    // A good with the default shortage elasticity 0.8 (good 2, base 11 in the fixture).
    m->goods[2].Reserve = 10.0f;
    EXPECT_NEAR(m->PriceAtStock(2, 0), 11.0f * 1.8f, 1e-4);
}

TEST_F(MarketPrices, TradeIsPricedAtTheMeanOfBeforeAndAfter) {
    m->SetStock(0, 100);
    EXPECT_NEAR(m->Price(0, 50, true), 17.5f, 1e-4);
    EXPECT_NEAR(m->Withdraw(0, 50), -875.0f, 1e-2);
    EXPECT_FLOAT_EQ(m->Stock(0), 50);
    // Putting the same 50 back is priced over the same stretch of the curve.
    EXPECT_NEAR(m->Deposit(0, 50), 875.0f, 1e-2);
    EXPECT_FLOAT_EQ(m->Stock(0), 100);
    // Taking more than is held leaves 0, never a negative stock.
    m->Withdraw(0, 500);
    EXPECT_FLOAT_EQ(m->Stock(0), 0);
}

TEST_F(MarketPrices, ReserveZero) {
    m->goods[5].Reserve = 0.0f;
    const float base = GoodBasePrice(5);
    EXPECT_NEAR(m->PriceAtStock(5, 0), base, 1e-4);
    EXPECT_NEAR(m->PriceAtStock(5, 3), 0.2f * base, 1e-4);
    EXPECT_FALSE(m->CanAccept(5, 0.5f)); // 2 x 0 < q
    EXPECT_TRUE(m->CanAccept(5, 0.0f));
}

TEST_F(MarketPrices, SupplyKeepsHalfTheReserveOnlyForOtherOwners) {
    m->SetStock(0, 100);
    EXPECT_TRUE(m->CanSupply(0, 100, false));
    EXPECT_FALSE(m->CanSupply(0, 100.5f, false));
    EXPECT_TRUE(m->CanSupply(0, 50, true));
    EXPECT_FALSE(m->CanSupply(0, 51, true));
    EXPECT_FALSE(m->CanSupply(-1, 0, false));
}

TEST_F(MarketPrices, AcceptingAsksWithoutTrimming) {
    m->StorageCapacity = 400;
    m->goods[1].Reserve = 100;
    m->goods[0].Reserve = 100;
    m->SetStock(0, 350); // above twice its reserve
    m->SetStock(1, 40);
    EXPECT_TRUE(m->CanAccept(1, 60));   // within its own reserve
    EXPECT_TRUE(m->CanAccept(1, 160));  // room 60 + spare: free 200 less good 0's excess 100
    EXPECT_FALSE(m->CanAccept(1, 161)); // beyond twice its reserve
    float freeRoom = 0, excess = 0;
    m->WarehouseSpace(&freeRoom, &excess);
    EXPECT_FLOAT_EQ(freeRoom, 200);
    EXPECT_FLOAT_EQ(excess, 100); // good 0 counted only up to twice its reserve
    // The queries left the stock alone.
    EXPECT_FLOAT_EQ(m->Stock(0), 350);
    // Only the daily check trims: without warehouses the capacity falls back to 100, below the
    // reserves, so all of good 0 above its reserve goes.
    m->CheckStorage();
    EXPECT_FLOAT_EQ(m->Stock(0), 100);
}

TEST_F(MarketPrices, CheckStorageSpoilsWhatTheWarehousesCannotHold) {
    // Without warehouses the capacity is 100; only good 0 has a reserve.
    struct Case {
        float reserve, stock, expected;
    } cases[] = {
        {100, 160, 100}, // no free room: everything above the reserve goes
        {150, 210, 150}, // reserves beyond the capacity: the same
        {70, 130, 100},  // room for 30 of the 60 above: k = 0.5
        {40, 70, 70},    // room enough: nothing goes
        {40, 100, 80},   // above twice the reserve: trimmed to it, then room enough
    };
    for (const Case& c : cases) {
        for (TownGood& g : m->goods) g = TownGood{};
        m->goods[0].Reserve = c.reserve;
        m->SetStock(0, c.stock);
        m->goods[GoodCamels].TargetReserve = 5;
        m->SetStock(GoodCamels, 25);
        m->CheckStorage();
        EXPECT_FLOAT_EQ(m->StorageCapacity, 100);
        EXPECT_NEAR(m->Stock(0), c.expected, 1e-3) << c.reserve << " " << c.stock;
        EXPECT_FLOAT_EQ(m->Stock(GoodCamels), 10); // livestock cut to twice its target
    }
}

TEST_F(MarketPrices, ReservesFollowBuildingsAndAreScaledToStorage) {
    Add(town, BT_Market, 0);
    m->ReserveDays = 0; // no consumption terms
    m->StorageCapacity = 1e6f;
    m->UpdateReserves();
    // base 100 + 1000 x output factor 1 = 1100 of value for each warehouse good.
    EXPECT_NEAR(m->goods[2].TargetReserve, 1100.0f / GoodBasePrice(2), 1e-3);
    EXPECT_NEAR(m->goods[2].Reserve, m->goods[2].TargetReserve, 1e-3);
    EXPECT_NEAR(m->goods[GoodCamels].TargetReserve, 10, 1e-4);
    EXPECT_NEAR(m->goods[GoodHorses].TargetReserve, 5, 1e-4);

    m->UpdateStorageCapacity(); // no warehouse: 100
    m->UpdateReserves();
    float sum = 0;
    for (int g = 0; g < 17; ++g) sum += m->goods[static_cast<size_t>(g)].Reserve;
    EXPECT_NEAR(sum, 100.0f, 1e-2);
    EXPECT_NEAR(m->goods[GoodCamels].Reserve, 10, 1e-4); // livestock is not scaled

    // Reserve days: 30 days of the citizens' food join the food reserve.
    SetClass(town, PopCitizens, 60);
    m->StorageCapacity = 1e6f;
    m->AdjustReserveDays(30);
    EXPECT_EQ(m->ReserveDays, 30);
    EXPECT_NEAR(m->goods[0].TargetReserve, 1100.0f / 10.0f + 60 * 0.5f / 30.0f * 30.0f, 1e-2);
    m->AdjustReserveDays(-1000);
    EXPECT_EQ(m->ReserveDays, 0);
    m->AdjustReserveDays(1000);
    EXPECT_EQ(m->ReserveDays, 360);
}

class Caravans : public MoneyGame {
protected:
    Caravans() {
        other = AddTown(0, "Thornwick");
        for (Town* t : {town, other}) {
            t->Market->StorageCapacity = 1e6f;
            for (TownGood& g : t->Market->goods) g.Reserve = 100;
        }
        // Rope is cheap at home and dear in the other town.
        town->Market->SetStock(3, 200);
        Human().cash = 1000;
    }
    Town* other = nullptr;
};

TEST_F(Caravans, BestGoodAndSameOwnerSellsDownToZero) {
    float profit = 0;
    EXPECT_EQ(BestTradeGood(*town->Market, *other->Market, 10, &profit), 3);
    EXPECT_GT(profit, 0);
    // Nothing to carry from an empty market.
    EXPECT_EQ(BestTradeGood(*other->Market, *town->Market, 10, &profit), -1);
    // Another owner: the source keeps half its reserve (50 of 100).
    other->Owner = 2;
    town->Market->SetStock(3, 55);
    EXPECT_EQ(BestTradeGood(*town->Market, *other->Market, 5, nullptr), 3);
    EXPECT_EQ(BestTradeGood(*town->Market, *other->Market, 6, nullptr), -1);
}

TEST_F(Caravans, EveryTradeReportsItsOwnGoodsAndOnlyTalliedOnesCount) {
    std::string report;
    const float first =
        other->Market->CaravanTrade(*town->Market, 100, &report, nullptr, true, town);
    EXPECT_GT(first, 0);
    EXPECT_NE(report.find("Rope"), std::string::npos);
    EXPECT_GT(GetGameStats().Get(3), 0);
    const float ropeStat = GetGameStats().Get(3);
    const float profitStat = GetGameStats().Get(43);
    EXPECT_NEAR(profitStat, first, 1e-2);

    // The second trade, untallied: only lamps are left to carry.
    town->Market->SetStock(3, 0);
    town->Market->SetStock(4, 200);
    float fraction = -1;
    const float second =
        other->Market->CaravanTrade(*town->Market, 100, &report, &fraction, false, town);
    EXPECT_GT(second, 0);
    EXPECT_NE(report.find("Lamps"), std::string::npos);
    EXPECT_EQ(report.find("Rope"), std::string::npos); // not the last tallied trade's goods
    EXPECT_GT(fraction, 0);
    EXPECT_FLOAT_EQ(GetGameStats().Get(3), ropeStat);
    EXPECT_FLOAT_EQ(GetGameStats().Get(4), 0);
    EXPECT_FLOAT_EQ(GetGameStats().Get(43), profitStat);

    // Each trade's profit reached the owner once per good, under "Trade " + the good.
    const Ledger& led = town->Economy->ledger.Get(LedgerMonth);
    EXPECT_NEAR(led.Income(2).LabelAmount("Trade Rope"), first, 1e-2);
    EXPECT_NEAR(led.Income(2).LabelAmount("Trade Lamps"), second, 1e-2);
    EXPECT_NEAR(Human().cash, 1000 + first + second, 1e-2);
}

TEST_F(Caravans, NoProfitableGoodEndsAtOnce) {
    std::string report;
    float fraction = -1;
    EXPECT_FLOAT_EQ(town->Market->CaravanTrade(*other->Market, 100, &report, &fraction, true, town),
                    0);
    EXPECT_FLOAT_EQ(fraction, 0);
    EXPECT_EQ(report.find("Misc"), std::string::npos);
    EXPECT_FLOAT_EQ(Human().cash, 1000);
}

TEST_F(MoneyGame, SupplyPointPricesAndMonthlyDecay) {
    SupplyPoint point;
    MarketSupply& s = *point.market;
    const float base = GoodBasePrice(0);
    EXPECT_FLOAT_EQ(s.goods[0].ShortageSpan, 500);
    EXPECT_FLOAT_EQ(s.goods[0].SurplusSpan, 500);
    EXPECT_NEAR(s.Price(0, 1, true), base, 1e-4);
    EXPECT_EQ(s.OwnerId(), -1);
    EXPECT_TRUE(s.CanAccept(0, 1e9f));

    // Taking 250 (half the span) raises the price by e x 0.5 (food: e = 3).
    EXPECT_NEAR(s.Withdraw(0, 250), -250 * base, 1e-2); // the price ignores the trade's size
    EXPECT_NEAR(s.Price(0, 1, true), base * 2.5f, 1e-3);
    // Bringing 500 more than was taken: surplus, e = 0.8.
    s.Deposit(0, 750);
    EXPECT_NEAR(s.Price(0, 1, true), base * 0.2f, 1e-3);

    // It gives until Drawn plus the step reaches the span.
    s.goods[1].Drawn = 0;
    s.Withdraw(1, 500);
    EXPECT_FALSE(s.CanSupply(1, 0.001f, false));
    point.UpdateMonthly();
    EXPECT_FLOAT_EQ(s.goods[1].Drawn, 450);
    EXPECT_TRUE(s.CanSupply(1, 49.9f, false));
    EXPECT_FALSE(s.CanSupply(1, 50, false));
    for (int i = 0; i < 4; ++i) point.UpdateMonthly();
    EXPECT_NEAR(s.goods[1].Drawn, 500 * std::pow(0.9f, 5), 1e-2);

    // A good the mission does not trade at supply points is never supplied.
    GoodTypes()[2].Availability = 1;
    EXPECT_FALSE(s.CanSupply(2, 1, false));

    // The price list names every good.
    const std::string list = point.DescriptionText();
    EXPECT_NE(list.find("Millet\t$"), std::string::npos);
    EXPECT_NE(list.find("Ponies\t$"), std::string::npos);
}

TEST_F(MoneyGame, SupplyPointSaveRoundTrip) {
    SupplyPoint point;
    point.cell = 12;
    point.market->goods[4].Drawn = 123;
    point.market->goods[4].PriceFactor = 1.5f;
    point.market->goods[4].ShortageSpan = 700;
    const auto bytes = econtest::SaveBytes([&](SArc& a) { point.Serialize(a); });
    SupplyPoint loaded;
    auto in = SArc::ForMemoryLoad(bytes);
    loaded.Serialize(*in);
    ASSERT_FALSE(in->Failed());
    EXPECT_EQ(loaded.cell, 12);
    EXPECT_FLOAT_EQ(loaded.market->goods[4].Drawn, 123);
    EXPECT_FLOAT_EQ(loaded.market->goods[4].PriceFactor, 1.5f);
    EXPECT_FLOAT_EQ(loaded.market->goods[4].ShortageSpan, 700);
    EXPECT_EQ(econtest::SaveBytes([&](SArc& a) { loaded.Serialize(a); }), bytes);
}

TEST_F(MoneyGame, TownMarketSaveRoundTrip) {
    MarketTown& m = *town->Market;
    m.goods[7] = {12, 30, 25};
    m.StorageCapacity = 1300;
    m.StorageUsed = 40;
    m.ReserveDays = 90;
    m.Appeal = 7;
    m.HasMarket = true;
    const auto bytes = econtest::SaveBytes([&](SArc& a) { m.Serialize(a); });
    MarketTown loaded(nullptr);
    auto in = SArc::ForMemoryLoad(bytes);
    loaded.Serialize(*in);
    ASSERT_FALSE(in->Failed());
    EXPECT_FLOAT_EQ(loaded.goods[7].Reserve, 25);
    EXPECT_EQ(loaded.ReserveDays, 90);
    EXPECT_TRUE(loaded.HasMarket);
    EXPECT_FALSE(loaded.HasSlaveMarket);
    EXPECT_EQ(econtest::SaveBytes([&](SArc& a) { loaded.Serialize(a); }), bytes);
}

} // namespace
