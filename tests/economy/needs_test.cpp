// Needs: the satisfaction curve and its gains, service prices, how a class spends its budget,
// and the livestock's feed.

#include "money_fixture.h"

#include <cmath>
#include <functional>

#include "economy/needs.h"

using namespace moneytest;

namespace {

TEST(NeedCurve, SatisfactionAndGain) {
    const std::vector<Need*>& needs = TheNeeds();
    ASSERT_EQ(needs.size(), 6u);
    struct Case {
        int need;
        float x, expected;
    } cases[] = {
        {0, 0, 20},    // food, nothing supplied: 1 / 0.05
        {0, 1, 1},     // exactly met
        {0, 2, 0.05f}, // twice the demand
        {1, 0, 0.05f + 0.95f / 0.2f},
        {1, 1, 1},
        {1, 50, 0.05f}, // falls towards the floor
        {4, 0, 1 / 0.92f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(needs[size_t(c.need)]->Satisfaction(c.x), c.expected, 1e-4)
            << c.need << " " << c.x;
    const Need& food = *needs[0];
    EXPECT_FLOAT_EQ(food.Gain(5, 0, 0), 0); // no demand, no gain
    EXPECT_FLOAT_EQ(food.Gain(5, 0, 1e-10f), 0);
    EXPECT_NEAR(food.Gain(10, 0, 10), 10 * (20 + 1) * 0.5f, 1e-3); // trapezoid over the first 10
    EXPECT_FLOAT_EQ(food.Gain(0, 3, 10), 0);
}

class Needs : public MoneyGame {
protected:
    Needs() {
        MarketTown& m = *town->Market;
        m.StorageCapacity = 1e6f;
        for (TownGood& g : m.goods) g.Reserve = 100;
        citizens = town->GetPopulation(PopCitizens);
        Human().cash = 1e6;
    }
    ~Needs() override {
        for (Need* n : TheNeeds()) n->SetTown(nullptr); // the town goes with the fixture
    }
    NeedHazard& Service(int i) { return *static_cast<NeedHazard*>(TheNeeds()[size_t(i)]); }
    Population* citizens = nullptr;
};

TEST_F(Needs, ServicePriceRisesAsTheCapacityIsUsed) {
    NeedHazard& rec = Service(3);
    rec.SetTown(town); // no POP service today
    EXPECT_FLOAT_EQ(rec.Capacity, 0);
    EXPECT_FLOAT_EQ(rec.UnitPrice(), 1.75f);
    EXPECT_FLOAT_EQ(rec.AffordableAmount(100), 0);
    town->Economy->AddDaily(IT_Pop, 5);
    rec.SetTown(town);
    EXPECT_FLOAT_EQ(rec.Capacity, 10);
    const struct {
        float remaining, price;
    } cases[] = {{10, 0.25f}, {5, 1.0f}, {0, 1.75f}, {2.5f, 1.375f}};
    for (const auto& c : cases) {
        rec.Remaining = c.remaining;
        EXPECT_FLOAT_EQ(rec.UnitPrice(), c.price) << c.remaining;
    }
    rec.Remaining = 10;
    EXPECT_FLOAT_EQ(rec.AffordableAmount(1), 4);    // 1 / 0.25
    EXPECT_FLOAT_EQ(rec.AffordableAmount(100), 10); // no more than remains
}

TEST_F(Needs, ConsumingAServiceEarnsTheOwnerAndSuppliesTheHazard) {
    town->Economy->AddDaily(IT_Medical, 5);
    NeedHazard& med = Service(5);
    med.SetTown(town);
    const double before = Human().cash;
    med.Consume(*citizens, 1.0f);
    EXPECT_FLOAT_EQ(med.Remaining, 6);
    EXPECT_FLOAT_EQ(citizens->needs[5].todaySpending, 1.0f);
    EXPECT_FLOAT_EQ(Supplied(citizens, 5), 4);
    EXPECT_NEAR(Human().cash - before, 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(
        town->Economy->ledger.Get(LedgerMonth).Income(2).LabelAmount("Consume Medical"), 1.0);
}

TEST_F(Needs, MarketNeedsBuyFromStockAndLuxuriesTakeTheCheapest) {
    MarketTown& m = *town->Market;
    NeedMarket& lux = *static_cast<NeedMarket*>(TheNeeds()[2]);
    lux.SetTown(town);
    EXPECT_EQ(lux.GoodIndex(), 5); // empty market: the first candidate
    EXPECT_FLOAT_EQ(lux.AffordableAmount(100), 0);
    m.SetStock(9, 150); // plenty: cheap against its base price
    m.SetStock(6, 60);
    m.SetStock(19, 0.5f); // less than one unit does not count
    m.goods[19].Reserve = 0;
    EXPECT_EQ(lux.GoodIndex(), 9);

    NeedMarket& food = *static_cast<NeedMarket*>(TheNeeds()[0]);
    food.SetTown(town);
    m.SetStock(0, 100);
    const float price = m.Price(0, 1, true);
    EXPECT_FLOAT_EQ(food.AffordableAmount(price * 10), 10);
    EXPECT_FLOAT_EQ(food.ValueOf(price * 10), 10 * GoodBasePrice(0));
    const double cashBefore = Human().cash;
    food.Consume(*citizens, price * 10);
    EXPECT_FLOAT_EQ(m.Stock(0), 90);
    EXPECT_NEAR(Supplied(citizens, 0), 10 * GoodBasePrice(0), 1e-4);
    EXPECT_GT(citizens->needs[0].todaySpending, 0);
    EXPECT_DOUBLE_EQ(Human().cash, cashBefore); // the people pay, not the owner
}

// The needs remember unit prices between spending steps; whatever moves a price must be seen at
// once: a change of stock or reserve by anyone, another town's market, another scenario.
TEST_F(Needs, RememberedPricesFollowEveryChange) {
    struct Shortage : RecordingScenario {
        bool ShortageElasticity(int, float& e) const override {
            e = 5.0f;
            return true;
        }
    } steep;
    MarketTown& m = *town->Market;
    NeedMarket& food = *static_cast<NeedMarket*>(TheNeeds()[0]);
    food.SetTown(town);
    m.SetStock(0, 80);
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"stock set", [&] { m.SetStock(0, 40); }},
        {"stock written directly", [&] { m.goods[0].Stock = 55; }},
        {"reserve", [&] { m.goods[0].Reserve = 70; }},
        {"withdrawal", [&] { m.Withdraw(0, 5); }},
        {"scenario", [&] { GetGame()->scenario = &steep; }},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(food.UnitPrice(), m.Price(0, 1, true)) << "before " << c.what;
        const float before = food.UnitPrice();
        c.change();
        EXPECT_FLOAT_EQ(food.UnitPrice(), m.Price(0, 1, true)) << c.what;
        EXPECT_NE(food.UnitPrice(), before) << c.what;
    }
    GetGame()->scenario = &scenario;
    // Another town with the same stock but another reserve.
    Town* other = AddTown(0, "Saltmarsh");
    other->Market->SetStock(0, m.Stock(0));
    other->Market->goods[0].Reserve = 400;
    food.SetTown(other);
    EXPECT_FLOAT_EQ(food.UnitPrice(), other->Market->Price(0, 1, true));
    food.SetTown(nullptr);
}

TEST_F(Needs, ClassesBuyFoodFirstAndSpreadTheirBudget) {
    MarketTown& m = *town->Market;
    m.SetStock(0, 100);
    m.SetStock(2, 100);
    SetClass(town, PopCitizens, 120);
    SetDemand(citizens, 0, 4);
    SetDemand(citizens, 1, 2);
    town->Economy->AddDaily(IT_Pop, 1); // a little recreation on offer
    SetDemand(citizens, 3, 5);
    for (Need* n : TheNeeds()) n->SetTown(town);
    ASSERT_EQ(BestNeed(*citizens, TheNeeds(), 0.2f), TheNeeds()[0]);

    town->Economy->UpdateNeeds();
    // Budget: 120 x 1/12 less 20 % tax = 8 a day, spent in 50 portions.
    const float budget = citizens->dailyBudget;
    EXPECT_NEAR(budget, 8.0f, 1e-4);
    float spent = 0;
    for (const NeedRecord& r : citizens->needs) spent += r.todaySpending;
    EXPECT_NEAR(spent, budget,
                0.2f); // the mean price of a portion is a little above its unit price
    EXPECT_GT(citizens->needs[1].todaySpending, 0);
    EXPECT_GT(citizens->needs[3].todaySpending, 0);
    EXPECT_LT(m.Stock(0), 100);
    EXPECT_NEAR(citizens->needs[0].smoothedSpending, 0.05f * citizens->needs[0].todaySpending,
                1e-5);
    EXPECT_GT(town->Economy->RecreationUsage, 0);
    EXPECT_FLOAT_EQ(town->Economy->SpiritualUsage, 0);
}

TEST_F(Needs, EmptyBudgetsAndTinyClassesBuyNothing) {
    MarketTown& m = *town->Market;
    m.SetStock(0, 100);
    town->Economy->wageRate = 0; // citizens get nothing
    SetClass(town, PopCitizens, 50);
    SetClass(town, PopNobles, 0.5f); // below one head: skipped
    SetDemand(citizens, 0, 40);
    Population* nobles = town->GetPopulation(PopNobles);
    SetDemand(nobles, 0, 40);
    citizens->needs[0].smoothedSpending = 2;
    nobles->needs[0].smoothedSpending = 2;
    town->Economy->UpdateNeeds();
    EXPECT_FLOAT_EQ(m.Stock(0), 100);
    EXPECT_FLOAT_EQ(Supplied(citizens, 0), 0);
    EXPECT_FLOAT_EQ(citizens->needs[0].smoothedSpending, 1.9f);
    EXPECT_FLOAT_EQ(nobles->needs[0].smoothedSpending, 1.9f); // still smoothed
    EXPECT_GT(nobles->dailyBudget, 0);
}

TEST_F(Needs, LivestockEatsWhatTheOwnerPaysFor) {
    MarketTown& m = *town->Market;
    m.goods[GoodCamels].TargetReserve = 100;
    m.SetStock(GoodCamels, 60);
    const float want = 60.0f / 120.0f / GoodBasePrice(0); // food units a day

    // Enough food and money: the herd keeps its size and the food is paid for.
    m.SetStock(0, 100);
    m.FeedLivestock(GoodCamels, 1.0f / 120.0f);
    EXPECT_NEAR(m.Stock(0), 100 - want, 1e-4);
    EXPECT_FLOAT_EQ(m.Stock(GoodCamels), 60);
    EXPECT_LT(town->Economy->ledger.Get(LedgerMonth).Expense(2).LabelAmount("Feed Dromedaries"), 0);

    // Half the food it wants: it eats it all and shrinks by 0.1 x (1 - 0.5).
    m.SetStock(0, want * 0.5f);
    m.FeedLivestock(GoodCamels, 1.0f / 120.0f);
    EXPECT_NEAR(m.Stock(0), 0, 1e-6);
    EXPECT_NEAR(m.Stock(GoodCamels), 59.95f, 1e-4);

    // The owner cannot pay: no food leaves the market, nothing is posted, the herd shrinks by 0.1.
    m.SetStock(0, 100);
    Human().cash = 0;
    const double posted = town->Economy->ledger.Get(LedgerAllTime).Net(LedgerTotal);
    m.FeedLivestock(GoodCamels, 1.0f / 120.0f);
    EXPECT_FLOAT_EQ(m.Stock(0), 100);
    EXPECT_NEAR(m.Stock(GoodCamels), 59.85f, 1e-4);
    EXPECT_DOUBLE_EQ(town->Economy->ledger.Get(LedgerAllTime).Net(LedgerTotal), posted);
    EXPECT_DOUBLE_EQ(Human().cash, 0);

    // No herd: nothing happens at all.
    m.SetStock(GoodHorses, 0);
    m.FeedLivestock(GoodHorses, 1.0f / 120.0f);
    EXPECT_FLOAT_EQ(m.Stock(0), 100);
    EXPECT_FLOAT_EQ(m.LivestockFoodPerDay(), 59.85f / 120.0f);
}

} // namespace
