// The town economy: daily pay and taxes, the short-of-cash rule, monthly rent and upkeep, rates.

#include "money_fixture.h"

#include "core/sarc.h"

using namespace moneytest;

namespace {

// Checks how a town's pay, taxes, rent and upkeep are worked out and booked, using one human-owned
// town small enough to follow by hand. The tests set rates or cash, call the town's Economy
// directly, then compare what should agree: the classes' daily budgets, the labelled ledger
// entries and the owner's cash. Entries gather in the current month's ledger until the monthly
// update rolls it over, so a test that pays repeatedly clears the ledger before it compares one
// day's amounts.
class TownPay : public MoneyGame {
protected:
    TownPay() {
        // Wages are booked by the category of the building where people work. Two categories, with
        // three workers against one, give the uneven split of 0.75 and 0.25 that shows each sector
        // gets its own share.
        GetBuildingTypeMutable(BT_Farm)->Category = 2;     // RESOURCES
        GetBuildingTypeMutable(BT_Workshop)->Category = 3; // INDUSTRY
        SetClass(town, PopSlaves, 20);
        SetClass(town, PopCitizens, 60);
        SetClass(town, PopNobles, 6);
        SetClass(town, PopVisitors, 15);
        town->ResourceSites[0] = 1;
        Add(town, 1000, 3);        // a farm with three workers
        Add(town, BT_Workshop, 1); // a workshop with one
        Human().cash = 1000;
    }
    // The budget is for the whole class, not per head: at tax 20 and wage 100, 60 citizens get 60
    // / 12 = 5 and keep 4.
    float Budget(int c) { return town->GetPopulation(c)->dailyBudget; }
    const Ledger& Month() { return town->Economy->ledger.Get(LedgerMonth); }
};

// Tax, slave upkeep and wage are percentages. For 20/45/100, wages are 5, slaves cost 0.75 and
// nobles earn 5, so taxes bring 2 and the cash changes by 2 - 5 - 0.75 = -3.75.
TEST_F(TownPay, AllFourClassesAtGivenRates) {
    struct Case {
        int tax, slave, wage;
    };
    const Case cases[] = {{20, 45, 100}, {0, 100, 200}, {50, 0, 50}, {35, 200, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tax << "/" << c.slave << "/" << c.wage);
        town->Economy->taxRate = c.tax;
        town->Economy->slaveUpkeepRate = c.slave;
        town->Economy->wageRate = c.wage;
        // Without a fresh ledger the labels would add up over the cases, while the expected values
        // are for one day.
        town->Economy->ledger = PeriodLedger{};
        const double before = Human().cash;

        town->Economy->PayDaily();

        const double w = c.wage * 0.01 / 12.0;
        // The slave rate is a share of the wage, so in the last case a wage of 0 leaves the slaves
        // nothing even at 200. Nobles' income depends on neither rate.
        const double wages = 60 * w, slaves = 20 * c.slave * 0.01 * w, nobles = 6 * 20.0 / 24.0;
        const double t = c.tax * 0.01;
        EXPECT_NEAR(Budget(PopCitizens), (1 - t) * wages, 1e-5);
        EXPECT_NEAR(Budget(PopNobles), (1 - t) * nobles, 1e-5);
        EXPECT_NEAR(Budget(PopSlaves), slaves, 1e-5);
        // The 15 visitors bring the same untaxed budget in every case.
        EXPECT_NEAR(Budget(PopVisitors), 1.0, 1e-5);
        // Wages by the sector of the jobs: 3 of 4 workers on the farm, 1 in the workshop.
        EXPECT_NEAR(Month().Expense(0).LabelAmount("Wages"), -0.75 * wages, 1e-5);
        EXPECT_NEAR(Month().Expense(1).LabelAmount("Wages"), -0.25 * wages, 1e-5);
        EXPECT_NEAR(Month().Expense(0).LabelAmount("Upkeep Slaves"), -0.75 * slaves, 1e-5);
        EXPECT_NEAR(Month().Income(3).LabelAmount("Taxes"), t * (nobles + wages), 1e-5);
        EXPECT_NEAR(Human().cash - before, t * (nobles + wages) - wages - slaves, 1e-5);
        EXPECT_EQ(CountMessages("Can't Afford Wages!"), 0);
    }
}

TEST_F(TownPay, ShortCashScalesThePayAndWarnsOnceAMonth) {
    const double full = 60.0 / 12.0 + 20 * 0.45 / 12.0; // 5.75
    Human().cash = 2.3;
    town->Economy->PayDaily();
    // The same factor cuts wages and slave upkeep: 2.3 / 5.75 = 0.4, so 2 and 0.3 are paid, and
    // citizens keep 0.8 x 2 = 1.6.
    const double f = 2.3 / full;
    EXPECT_NEAR(Month().Expense(LedgerTotal).LabelAmount("Wages"), -5.0 * f, 1e-5);
    EXPECT_NEAR(Month().Expense(LedgerTotal).LabelAmount("Upkeep Slaves"), -0.75 * f, 1e-5);
    EXPECT_NEAR(Budget(PopCitizens), 0.8 * 5.0 * f, 1e-5);
    EXPECT_NEAR(Budget(PopSlaves), 0.75 * f, 1e-5);
    EXPECT_EQ(CountMessages("Can't Afford Wages!"), 1);

    stream.Clear();
    Human().cash = 1;
    game.lastDay = 29; // same month: no second message
    town->Economy->PayDaily();
    EXPECT_EQ(CountMessages("Can't Afford Wages!"), 0);
    // Day 30 opens a new month. The payment before left only its taxes, about 1.17, so the cash is
    // still short and the warning may come again.
    game.lastDay = 30;
    town->Economy->PayDaily();
    EXPECT_EQ(CountMessages("Can't Afford Wages!"), 1);

    // Cash 0 or below: no wages at all, but the nobles' taxes still come in.
    for (double cash : {0.0, -40.0}) {
        Human().cash = cash;
        town->Economy->ledger = PeriodLedger{};
        town->Economy->PayDaily();
        EXPECT_DOUBLE_EQ(Month().Expense(LedgerTotal).Total, 0.0);
        EXPECT_NEAR(Month().Income(3).LabelAmount("Taxes"), 0.2 * 5.0, 1e-6);
        // The day's taxes of 1 do not fund that day's wages: from 0 the cash ends at 1, and from
        // -40 at -39.
        EXPECT_NEAR(Human().cash, cash + 1.0, 1e-6);
        EXPECT_FLOAT_EQ(Budget(PopCitizens), 0.0f);
    }
}

// The workers' shares decide which sector is charged, so with nobody at work there is no expense
// to book, though the budgets stay at their full amounts.
TEST_F(TownPay, WithoutWorkersNoWagesArePaid) {
    for (Building* b : town->Buildings) b->Workers = 0;
    const double before = Human().cash;
    town->Economy->PayDaily();
    EXPECT_DOUBLE_EQ(Month().Expense(LedgerTotal).Total, 0.0);
    EXPECT_DOUBLE_EQ(Month().SumLabel("Wages"), 0.0);
    EXPECT_DOUBLE_EQ(Month().SumLabel("Upkeep Slaves"), 0.0);
    // The classes keep their budgets and the taxes on nobles and citizens still come in.
    EXPECT_NEAR(Human().cash - before, 0.2 * (5.0 + 5.0), 1e-5);
    EXPECT_NEAR(Month().Income(3).LabelAmount("Taxes"), 0.2 * (5.0 + 5.0), 1e-5);
    EXPECT_NEAR(Budget(PopCitizens), 4.0, 1e-5);
    EXPECT_NEAR(Budget(PopSlaves), 0.75, 1e-5);
}

// Categories without a sector of their own, including unknown ones such as 99, fall to sector 3.
TEST_F(TownPay, WageSectorsOfTheCategories) {
    const struct {
        int category, sector;
    } cases[] = {
        {0, 3}, {1, 3}, {2, 0}, {3, 1},  {4, 2},  {5, 2},  {6, 2},
        {7, 2}, {8, 3}, {9, 3}, {10, 2}, {11, 3}, {99, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(WageSectorOfCategory(c.category), c.sector) << c.category;
}

TEST_F(TownPay, MonthlyRentUpkeepAndRollOver) {
    SetClass(town, PopVisitors, 10);
    Building* innA = Add(town, 5);
    Building* innB = Add(town, 5);
    Add(town, BT_Market);
    town->Buildings.back()->Progress = 0; // still being built: no upkeep
    town->Economy->AddDaily(IT_Pop, 3);
    town->Economy->AccumulateDaily();
    const double before = Human().cash;
    town->Economy->UpdateMonthly();
    EXPECT_FLOAT_EQ(innA->Income, 4);
    EXPECT_FLOAT_EQ(innB->Income, 4);
    EXPECT_FLOAT_EQ(town->Economy->UpkeepOwed, 4 * 5); // farm, workshop, two inns at 5 each
    // The month's service count starts again at zero once the month is closed.
    EXPECT_FLOAT_EQ(town->Economy->MonthService(IT_Pop), 0);
    // Rent and upkeep must be posted before the roll-over: they belong to the month just ended,
    // and the new month starts empty.
    const Ledger& last = town->Economy->ledger.Get(LedgerLastMonth);
    EXPECT_DOUBLE_EQ(last.Income(2).LabelAmount("Inn Rent"), 8);
    EXPECT_DOUBLE_EQ(last.Expense(3).LabelAmount("Upkeep"), -20);
    EXPECT_TRUE(town->Economy->ledger.Get(LedgerMonth).IsEmpty());
    EXPECT_FLOAT_EQ(town->Economy->LastMonthNet(), -12);
    EXPECT_NEAR(Human().cash - before, -12, 1e-9);
    EXPECT_EQ(town->Economy->UpkeepText(), "Upkeep\t\t20\n\n");

    // Short of cash: only what is there is paid.
    Human().cash = 7;
    // With no visitors there is no rent to top up the cash, so the 20 due is cut to exactly the 7
    // at hand. A negative balance pays 0, never a negative upkeep that would add money.
    SetClass(town, PopVisitors, 0);
    town->Economy->UpdateMonthly();
    EXPECT_FLOAT_EQ(town->Economy->UpkeepOwed, 7);
    EXPECT_NEAR(Human().cash, 0, 1e-9);
    Human().cash = -5;
    town->Economy->UpdateMonthly();
    EXPECT_FLOAT_EQ(town->Economy->UpkeepOwed, 0);
    EXPECT_NEAR(Human().cash, -5, 1e-9);
}

TEST_F(TownPay, RatesClampAndRaiseTheirEvents) {
    TownEconomy& e = *town->Economy;
    e.taxRate = 50;
    // The event is raised even when the clamp leaves the rate at 50, and it carries the clamped
    // rate, not the step asked for.
    e.AdjustTaxRate(5);
    EXPECT_EQ(e.taxRate, 50);
    e.AdjustTaxRate(-60);
    EXPECT_EQ(e.taxRate, 0);
    e.AdjustWageRate(150);
    EXPECT_EQ(e.wageRate, 200);
    e.AdjustSlaveUpkeepRate(-500);
    EXPECT_EQ(e.slaveUpkeepRate, 0);
    const std::vector<std::pair<int, int>> expected = {
        {EVENT_TAX_RATE_CHANGED, 50}, {EVENT_TAX_RATE_CHANGED, 0}, {EVENT_WAGE_RATE_CHANGED, 200}};
    // Only tax and wage events are compared; any others the scenario recorded are passed over.
    std::vector<std::pair<int, int>> rateEvents;
    for (const auto& ev : scenario.events)
        if (ev.first == EVENT_TAX_RATE_CHANGED || ev.first == EVENT_WAGE_RATE_CHANGED)
            rateEvents.push_back(ev);
    EXPECT_EQ(rateEvents, expected);
    EXPECT_FLOAT_EQ(e.TaxFactor(), 0.0f);
    EXPECT_FLOAT_EQ(e.WageFactor(), 2.0f);
}

TEST_F(TownPay, PostToOwnerByKindOfOwner) {
    // The human: the town's ledger and the player's, and the cash.
    town->Economy->PostToOwner(25, LedgerTertiary, "Trade Rope");
    EXPECT_DOUBLE_EQ(Month().Income(2).LabelAmount("Trade Rope"), 25);
    EXPECT_DOUBLE_EQ(Human().ledger.Get(LedgerMonth).Income(2).LabelAmount("Trade Rope"), 25);
    EXPECT_NEAR(Human().cash, 1025, 1e-9);
    // A computer faction only sums; no ledger.
    Town* rival = AddTown(3, "Dunmere");
    rival->Economy->PostToOwner(40, LedgerTertiary, "Trade Rope");
    // The sign picks the sum, and expenses are kept as a positive number: -15 adds 15 to
    // expenseTotal.
    rival->Economy->PostToOwner(-15, LedgerGovernment, "Upkeep");
    auto* ai = static_cast<PlayerAI*>(game.players[3]);
    EXPECT_FLOAT_EQ(ai->incomeTotal, 40);
    EXPECT_FLOAT_EQ(ai->expenseTotal, 15);
    EXPECT_TRUE(rival->Economy->ledger.Get(LedgerMonth).IsEmpty());
    // Market income lands in TOTAL only.
    town->Market->PostIncome(9, "Market");
    EXPECT_DOUBLE_EQ(Month().Income(LedgerTotal).LabelAmount("Market"), 9);
    EXPECT_DOUBLE_EQ(Month().Income(2).LabelAmount("Market"), 0);
}

TEST_F(TownPay, SaveRoundTrip) {
    TownEconomy& e = *town->Economy;
    e.taxRate = 35;
    e.UpkeepOwed = 12.5f;
    e.SpiritualUsage = 0.4f;
    e.AddDaily(IT_Spirit, 2);
    // The daily service has to be accumulated first, since MonthService reads the month's sum.
    e.AccumulateDaily();
    e.PostToOwner(-3, LedgerSecondary, "Wages");
    const auto bytes = econtest::SaveBytes([&](SArc& a) { e.Serialize(a); });
    TownEconomy loaded;
    auto in = SArc::ForMemoryLoad(bytes);
    loaded.Serialize(*in);
    ASSERT_FALSE(in->Failed());
    EXPECT_EQ(loaded.taxRate, 35);
    EXPECT_FLOAT_EQ(loaded.MonthService(IT_Spirit), 2);
    EXPECT_DOUBLE_EQ(loaded.ledger.Get(LedgerMonth).Expense(1).LabelAmount("Wages"), -3);
    // Saving the loaded copy again must give identical bytes, which also covers saved fields not
    // compared one by one above.
    EXPECT_EQ(econtest::SaveBytes([&](SArc& a) { loaded.Serialize(a); }), bytes);
}

} // namespace
