// Production: what each building kind makes from its day's output value, site yields, and the
// market's stock and storage texts.

#include "money_fixture.h"

#include <cmath>

using namespace moneytest;

namespace {

// The yield is 1 while no more sites are used than the town has, and also when either number is 0.
// Beyond that it falls with the logarithm of used / sites: 10 on 2 is a ratio of 5 and gives 1 -
// 0.480285 = 0.5197, while 4 on 2 gives about 0.793.
TEST(SiteYield, Table) {
    const struct {
        int used, sites;
        float yield;
    } cases[] = {
        {1, 2, 1}, {2, 2, 1},        {3, 0, 1},
        {0, 0, 1}, {10, 2, 0.5197f}, {4, 2, 1 - std::log(2.0f) * 0.480285f / std::log(5.0f)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(SiteYield(c.used, c.sites), c.yield, 1e-4) << c.used << "/" << c.sites;
}

class Production : public MoneyGame {
protected:
    Production() {
        m = town->Market.get();
        // Capacity and reserves are set far above what a day's output brings, so that neither
        // limits a sale unless a test lowers them on purpose.
        m->StorageCapacity = 1e6f;
        for (TownGood& g : m->goods) {
            g.Reserve = 1000;
            g.TargetReserve = 1000;
        }
        Human().cash = 1000;
        for (int g : {0, 1, 7, 5}) town->ResourceSites[size_t(g)] = 2;
    }
    // Amount booked this month under one exact label in a sector. Expenses are stored as negative
    // amounts, so a purchase comes back below zero.
    double Posted(int sector, const std::string& label, bool income = true) {
        const Ledger& l = town->Economy->ledger.Get(LedgerMonth);
        return (income ? l.Income(sector) : l.Expense(sector)).LabelAmount(label);
    }
    MarketTown* m = nullptr;
};

TEST_F(Production, ResourceBuildingsGatherTheirSitesGood) {
    const struct {
        int key, good;
        float bonusYear;
    } cases[] = {
        {1000, 0, 1}, // farm on a food site
        {1007, 7, 1}, // mine on a copper site
        {1005, 5, 1}, // lodge on a fur site
        {1000, 0, 2}, // farm in a bumper year
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The yearly roll of 4 is the bumper year that doubles the farm's output; 2 is an ordinary
        // one.
        game.yearlyRandom = c.bonusYear > 1 ? 4 : 2;
        Building* b = Add(town, c.key, 5);
        const float before = m->Stock(c.good);
        const float value = 30;
        m->Produce(*b, value);
        // Output value is turned into a quantity at the base price, not the current market price:
        // 30 in an ordinary year gives 30 / price units and 60 / price in a bumper year.
        const float q = value * c.bonusYear / GoodBasePrice(c.good);
        EXPECT_NEAR(m->Stock(c.good) - before, q, 1e-4);
        EXPECT_EQ(b->ProducedGood, c.good);
        EXPECT_GT(b->Income, 0);
        EXPECT_NEAR(Posted(0, "Industry Sell " + std::string(GoodName(c.good))), b->Income, 1e-3);
        // At least, not equal, because the two farm rows add to the same counter.
        EXPECT_GE(GetGameStats().Get(21 + c.good), q - 1e-4f);
        // Cleared after each row, or the second farm's sale would be added to the first one's
        // under the same label.
        town->Economy->ledger = PeriodLedger{};
    }
    // Sites beyond the town's: the yield falls.
    town->ResourceSites[0] = 1;
    // The third farm of this test on what is now a single site, so more sites are used than exist.
    Building* extra = Add(town, 1000, 5);
    m->Produce(*extra, 1);
    EXPECT_LT(extra->SiteYield, 1.0f);
}

TEST_F(Production, AFullMarketTakesNothingButTheValueCounts) {
    Building* farm = Add(town, 1000, 5);
    // Room for a good is governed by its Reserve, so 0 means the market buys none of it. The
    // building still records the full 40 as Income, but no sale is posted and no cash moves.
    m->goods[0].Reserve = 0; // no room at all
    m->Produce(*farm, 40);
    EXPECT_FLOAT_EQ(m->Stock(0), 0);
    EXPECT_FLOAT_EQ(farm->Income, 40);
    EXPECT_TRUE(town->Economy->ledger.Get(LedgerMonth).IsEmpty());
    EXPECT_DOUBLE_EQ(Human().cash, 1000);
}

TEST_F(Production, WorkshopsTurnMineralsIntoGoods) {
    Building* shop = Add(town, 2003, 5); // a rope workshop
    m->SetStock(GoodMinerals, 100);
    const float value = 20;
    m->Produce(*shop, value);
    // The day's value is the value added, not the sale value. With minerals making up half, 20
    // becomes 20 / 0.5 = 40 of rope, of which 20 is spent on minerals.
    const float in = value / GoodBasePrice(GoodMinerals); // (x / (1 - 0.5)) x 0.5 / price
    EXPECT_NEAR(m->Stock(GoodMinerals), 100 - in, 1e-4);
    // One unit of rope takes half a unit of minerals, so the quantity made is twice the quantity
    // used.
    EXPECT_NEAR(m->Stock(3), 2 * in, 1e-4);
    EXPECT_LT(Posted(1, "Rope Industry Buy Slate", false), 0);
    EXPECT_GT(Posted(1, "Industry Sell Rope"), 0);
    // Income is the net of the two postings; the purchase is already negative, so they are added.
    EXPECT_NEAR(shop->Income,
                Posted(1, "Industry Sell Rope") + Posted(1, "Rope Industry Buy Slate", false),
                1e-3);
    EXPECT_NEAR(GetGameStats().Get(21 + 3), 2 * in, 1e-4);

    // No minerals: nothing is made and nothing is posted; the produced value grows by 0.
    m->SetStock(GoodMinerals, 0);
    const float income = shop->Income;
    town->Economy->ledger = PeriodLedger{};
    m->Produce(*shop, value);
    EXPECT_FLOAT_EQ(shop->Income, income);
    EXPECT_TRUE(town->Economy->ledger.Get(LedgerMonth).IsEmpty());
}

TEST_F(Production, WorkshopPlacedByPlainTypeSettlesOnAGood) {
    Building* shop = Add(town, BT_Workshop, 5);
    // A workshop built from the plain type has no good yet. It chooses one at its first production
    // and keeps it, and from then on BuildKey reports 2003, as if it had been placed with that
    // key.
    ASSERT_EQ(shop->ProducedGood, -1);
    m->SetStock(GoodMinerals, 100);
    m->SetStock(2, 2000); // goods and lamps plentiful: rope is dearest
    m->SetStock(4, 2000);
    m->Produce(*shop, 10);
    EXPECT_EQ(shop->ProducedGood, 3);
    EXPECT_GT(m->Stock(3), 0);
    // It keeps its good when prices change.
    m->SetStock(3, 2000);
    m->SetStock(2, 0);
    m->Produce(*shop, 10);
    EXPECT_EQ(shop->ProducedGood, 3);
    EXPECT_EQ(shop->BuildKey(), 2003);
}

TEST_F(Production, FactoryChoosesTheDearestGood) {
    // Relative prices are set through the reserves: stock 0 against a reserve prices by the
    // shortage elasticity; stock at the reserve gives the base price.
    const struct {
        // Stocks of goods 2, 3 and 4. With reserves of 1000, a stock of 0 makes that good scarce
        // and dear.
        float s2, s3, s4;
        int expected;
    } cases[] = {
        {1000, 1000, 1000, 3}, // all equal: good 3
        {0, 1000, 1000, 2},    // good 2 dearest
        {1000, 1000, 0, 4},    // good 4 dearest
        {1000, 0, 1000, 3},    // good 3 dearest
    };
    for (const auto& c : cases) {
        m->SetStock(2, c.s2);
        m->SetStock(3, c.s3);
        m->SetStock(4, c.s4);
        EXPECT_EQ(m->ChooseFactoryGood(), c.expected) << c.s2 << " " << c.s3 << " " << c.s4;
    }
    // Goods 2 and 4 equal and above good 3: good 4.
    GoodTypes()[4].BasePrice = GoodBasePrice(2);
    // Equal base prices and equal stocks, half the reserve, make goods 2 and 4 cost the same,
    // while good 3 stays at its base price. The tie has to go to 4.
    m->SetStock(2, 500);
    m->SetStock(4, 500);
    m->SetStock(3, 1000);
    EXPECT_EQ(m->ChooseFactoryGood(), 4);

    Building* factory = Add(town, BT_Factory, 5);
    m->SetStock(GoodMinerals, 100);
    m->Produce(*factory, 10);
    EXPECT_EQ(factory->ProducedGood, 4);
}

TEST_F(Production, BreedersTurnFoodIntoAnimals) {
    const struct {
        int type, good;
    } cases[] = {{BT_CamelYard, GoodCamels}, {BT_Stables, GoodHorses}};
    for (const auto& c : cases) {
        Building* b = Add(town, c.type, 5);
        m->SetStock(GoodFood, 100);
        const float value = 8;
        m->Produce(*b, value);
        // The same value-added sum as for workshops, with an input share of a quarter: 8 / 0.75 =
        // 10.67 of animals, a quarter of which, 2.67, is spent on food. The quantity made is then
        // four times the food used.
        const float in = (value / 0.75f) * 0.25f / GoodBasePrice(GoodFood);
        EXPECT_NEAR(m->Stock(GoodFood), 100 - in, 1e-4);
        EXPECT_NEAR(m->Stock(c.good), in / 0.25f, 1e-4);
        EXPECT_EQ(b->ProducedGood, c.good);
        EXPECT_GT(Posted(0, "Industry Sell " + std::string(GoodName(c.good))), 0);
    }
}

TEST_F(Production, SlavesNeedASlaveMarketAndOtherKindsMakeNothing) {
    m->SetStock(GoodFood, 100);
    // A marker value: if it is still -1 after the call, the output was not written at all, which
    // differs from writing 0.
    float out = -1;
    game.lastDay = 60;
    m->SecondaryProduction(10, GoodSlaves, GoodFood, 0.25f, &out);
    EXPECT_FLOAT_EQ(out, -1);
    EXPECT_FLOAT_EQ(m->Stock(GoodSlaves), 0);
    EXPECT_EQ(CountMessages("Need Slave Market to Trade Slaves!"), 1);

    // A market is not a producing building, so even a value of 50 leaves its Income at 0.
    Building* market = Add(town, BT_Market, 5);
    m->Produce(*market, 50);
    EXPECT_FLOAT_EQ(market->Income, 0);
}

TEST_F(Production, StockAndStorageTexts) {
    // The figures differ from one another so that each can be recognised in the text: stock 120,
    // reserve 100, target reserve 150.
    m->SetStock(0, 120);
    m->goods[0].Reserve = 100;
    m->goods[0].TargetReserve = 150;
    m->goods[GoodCamels].TargetReserve = 10;
    m->SetStock(GoodCamels, 7);
    m->StorageUsed = 120;
    m->StorageCapacity = 1300;
    GoodTypes()[5].Availability = 1; // not traded in this mission: left out

    const std::string all = m->StockTableText(-1);
    EXPECT_EQ(all.find("<i1>\t<#888>Stock<#>"), 0u);
    EXPECT_NE(all.find("\tMillet\t\t<r>120\t<r>"), std::string::npos);
    EXPECT_NE(all.find("<|60>"), std::string::npos); // 120 of twice 100
    EXPECT_EQ(all.find("Furs"), std::string::npos);
    // The warehouse line appears only when the table is asked for BT_Warehouse, not in the table
    // for -1.
    EXPECT_EQ(all.find("Warehouses"), std::string::npos);

    const std::string store = m->StockTableText(BT_Warehouse);
    EXPECT_NE(store.find("\r\t<#888>Bondsmen"), std::string::npos);
    EXPECT_NE(store.find("N.B. Reserves limited by warehouse space."), std::string::npos);
    EXPECT_NE(store.find("Warehouses: "), std::string::npos);

    const std::string camels = m->StockTableText(BT_CamelYard);
    EXPECT_NE(camels.find("Dromedaries"), std::string::npos);
    EXPECT_EQ(camels.find("Millet"), std::string::npos);
    // The farm's table leaves out Millet, although a farm on a food site produces that good.
    EXPECT_EQ(m->StockTableText(BT_Farm).find("Millet"), std::string::npos);

    // The whole text is compared, so spacing and tabs count too. Animals and bondsmen are shown
    // against twice their target reserve: 7/20 comes from a target of 10, and 0/2000 from the 1000
    // set by the fixture.
    EXPECT_EQ(m->StorageText(),
              "Storage\n\r  Stock:\t\t<r>120/1300\n  Bondsmen:\t\t<r>0/2000\n"
              "  Dromedaries:\t\t<r>7/20\n  Ponies:\t\t<r>0/2000\n\n");
}

} // namespace
