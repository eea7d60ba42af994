// Several game years of towns with markets and people: money moves only through the ledgers and
// balances to the cent, prices answer stock, and every class spends and is served.
//
// The town's own daily update is not part of this run: the driver below stands in for it with
// the steps that move money and goods (services, production, needs and pay, the classes'
// judgement of their needs, storage).

#include "money_fixture.h"

#include <cmath>

#include "economy/market.h"
#include "economy/needs.h"
#include "economy/supply_point.h"

using namespace moneytest;

namespace {

class Years : public MoneyGame {
protected:
    Years() {
        // Service buildings of our own making for the run: an arena, a chapel and a physician.
        GetBuildingTypeMutable(6)->IncomeType = IT_Pop;
        GetBuildingTypeMutable(7)->IncomeType = IT_Spirit;
        GetBuildingTypeMutable(8)->IncomeType = IT_Medical;
        GetBuildingTypeMutable(BT_Farm)->Category = 2;
        GetBuildingTypeMutable(BT_Mine)->Category = 2;
        second = AddTown(0, "Brackwater");
        rival = AddTown(3, "Korvath");
        game.players[3]->defeated = false;
        for (Town* t : {town, second, rival}) Furnish(t);
        Human().cash = 20000;
        Human().ChangeLoan(TownLevelCost(0));
    }

    void Furnish(Town* t) {
        t->ResourceSites[GoodFood] = 2;
        t->ResourceSites[GoodMinerals] = 1;
        Add(t, 1000, 10);
        Add(t, 1000, 10);
        Add(t, 1001, 10);
        Add(t, 2003, 10);
        Add(t, BT_CamelYard, 5);
        Add(t, BT_Market, 5);
        for (int i = 0; i < 4; ++i) Add(t, BT_Warehouse, 4);
        Add(t, 5, 2); // an inn
        for (int type : {6, 7, 8}) Add(t, type, 4);
        SetClass(t, PopSlaves, 30);
        SetClass(t, PopCitizens, 150);
        SetClass(t, PopNobles, 10);
        SetClass(t, PopVisitors, 20);
        t->PeakResidents = 190;
        t->RiskFactor = 0.5f;
        MarketTown& m = *t->Market;
        m.UpdateStorageCapacity();
        m.UpdateReserves();
        for (int g = 0; g < GoodCount; ++g)
            m.SetStock(g, 0.6f * m.goods[static_cast<size_t>(g)].Reserve);
    }

    void CheckPricesAnswerStock(const Town* t) {
        const MarketTown& m = *t->Market;
        for (int g = 0; g < GoodCount; ++g) {
            const TownGood& tg = m.goods[static_cast<size_t>(g)];
            if (tg.Reserve <= 0) continue;
            const float price = m.PriceAtStock(g, tg.Stock), base = GoodBasePrice(g);
            ASSERT_TRUE(std::isfinite(price));
            ASSERT_GE(tg.Stock, 0.0f);
            if (tg.Stock < tg.Reserve * 0.99f) {
                EXPECT_GT(price, base) << t->Name << " good " << g;
            }
            if (tg.Stock > tg.Reserve * 1.01f) {
                EXPECT_LT(price, base) << t->Name << " good " << g;
            }
        }
    }

    Town* second = nullptr;
    Town* rival = nullptr;
    SupplyPoint point;
};

TEST_F(Years, MoneyBalancesPricesMoveAndPeopleAreServed) {
    PlayerHuman& h = Human();
    double yearStartCash = 20000; // the loan of the first day is in the first year's books
    float foodPriceLow = 1e9f, foodPriceHigh = 0;
    for (int day = 1; day <= 2 * 360; ++day) {
        game.lastDay = day;
        for (Town* t : game.towns) TownDay(t);
        if (day % 5 == 0) {
            second->Market->CaravanTrade(*town->Market, 60, nullptr, nullptr, true, town);
            town->Market->CaravanTrade(*point.market, 60, nullptr, nullptr, true, town);
            point.market->CaravanTrade(*second->Market, 60, nullptr, nullptr, true, second);
            rival->Market->CaravanTrade(*point.market, 60, nullptr, nullptr, true, rival);
        }
        const float food = town->Market->Price(GoodFood, 1, true);
        foodPriceLow = std::min(foodPriceLow, food);
        foodPriceHigh = std::max(foodPriceHigh, food);
        if (day % 30 == 0) {
            game.lastMonth = day / 30;
            for (Town* t : game.towns) t->UpdateMonthly();
            for (Player* p : game.players)
                if (!p->defeated) p->UpdateMonthly();
            point.UpdateMonthly();
            for (Town* t : game.towns) CheckPricesAnswerStock(t);
        }
        if (day % 360 == 0) {
            for (Town* t : game.towns) t->UpdateYearly();
            h.UpdateYearly();
            // The cash moved exactly by the year's postings.
            const Ledger& year = h.ledger.Get(LedgerLastYear);
            ASSERT_NEAR(h.cash - yearStartCash, year.Net(LedgerTotal), 0.01)
                << "year " << day / 360;
            // The player's year is the towns' years plus what the player did without a town.
            double towns = 0;
            for (const Town* t : {town, second})
                towns += t->Economy->ledger.Get(LedgerLastYear).Net(LedgerTotal);
            const double own = year.Income(LedgerTotal).LabelAmount("Loans") +
                               year.Expense(LedgerTotal).LabelAmount("Loans") +
                               year.Expense(LedgerTotal).LabelAmount("Interest");
            EXPECT_NEAR(year.Net(LedgerTotal), towns + own, 0.01);
            // Sector accounts add up to their TOTAL in each half, less what went to TOTAL alone.
            double sectors = 0;
            for (int s = 0; s < 4; ++s) sectors += year.Net(s);
            double totalOnly = 0;
            for (const auto& [label, amount] : year.Income(LedgerTotal).Labels)
                totalOnly += amount - year.Income(0).LabelAmount(label) -
                             year.Income(1).LabelAmount(label) - year.Income(2).LabelAmount(label) -
                             year.Income(3).LabelAmount(label);
            for (const auto& [label, amount] : year.Expense(LedgerTotal).Labels)
                totalOnly += amount - year.Expense(0).LabelAmount(label) -
                             year.Expense(1).LabelAmount(label) -
                             year.Expense(2).LabelAmount(label) -
                             year.Expense(3).LabelAmount(label);
            EXPECT_NEAR(sectors + totalOnly, year.Net(LedgerTotal), 0.01);
            yearStartCash = h.cash;
        }
    }
    ASSERT_EQ(h.history.size(), 2u);
    EXPECT_EQ(h.missedPayments, 0);
    EXPECT_EQ(game.missionState, MISSION_RUNNING);

    // The all-time ledger holds every coin since the start.
    EXPECT_NEAR(h.cash - 20000, h.ledger.Get(LedgerAllTime).Net(LedgerTotal), 0.05);

    // Every kind of money the run moves reached the books.
    const Ledger& all = h.ledger.Get(LedgerAllTime);
    for (const char* label :
         {"Wages", "Upkeep Slaves", "Taxes", "Upkeep", "Inn Rent", "Interest", "Consume Recreation",
          "Consume Spiritual", "Consume Medical", "Industry Sell Millet", "Industry Sell Rope",
          "Rope Industry Buy Slate", "Industry Sell Dromedaries"})
        EXPECT_NE(all.SumLabel(label), 0.0) << label;
    EXPECT_GT(GetGameStats().Get(21 + GoodFood), 0);

    // The computer faction's towns only sum their money.
    auto* ai = static_cast<PlayerAI*>(game.players[3]);
    EXPECT_GT(ai->incomeTotal, 0);
    EXPECT_GT(ai->expenseTotal, 0);
    EXPECT_TRUE(rival->Economy->ledger.Get(LedgerAllTime).IsEmpty());

    // Prices moved with the stock, and the classes spent and were served.
    EXPECT_GT(foodPriceHigh, foodPriceLow);
    for (const Town* t : game.towns) {
        for (int c = 0; c < PopClassCount; ++c) {
            const Population* p = t->GetPopulation(c);
            float spent = 0;
            for (const NeedRecord& r : p->needs) spent += r.smoothedSpending;
            EXPECT_GT(spent, 0) << t->Name << " class " << c;
            EXPECT_GT(p->GetHazard(0)->Satisfaction(), 0.5f) << t->Name << " class " << c;
        }
    }
}

// The same towns run by the game's own daily, monthly and yearly passes: whatever the town's day
// does, every coin still reaches the cash only through the books.
TEST_F(Years, TheGamesOwnPassesKeepTheBooks) {
    PlayerHuman& h = Human();
    double yearStartCash = 20000;
    for (int day = 1; day <= 2 * 360; ++day) {
        game.AdvanceDays(1);
        if (day % 360 == 0) {
            const Ledger& year = h.ledger.Get(LedgerLastYear);
            ASSERT_NEAR(h.cash - yearStartCash, year.Net(LedgerTotal), 0.01)
                << "year " << day / 360;
            EXPECT_NE(year.SumLabel("Wages"), 0.0);
            EXPECT_NE(year.SumLabel("Taxes"), 0.0);
            yearStartCash = h.cash;
        }
    }
    EXPECT_EQ(h.history.size(), 2u);
}

} // namespace
