// The texts of a town's information panel, tooltips, class and category pages, the finance
// report and the hazard tooltips, checked against the worked cases the game's design gives.

#include <gtest/gtest.h>

#include <string>

#include "money_fixture.h"

#include "economy/hazard.h"
#include "economy/markup.h"
#include "economy/period_ledger.h"
#include "economy/town_texts.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class TownTexts : public moneytest::MoneyGame {
protected:
    // Sets the two classes the labour line is worked out from, and the jobs they compete for. The
    // other classes keep whatever the fixture gave them.
    void Staff(int citizens, int slaves, float jobs) {
        SetClass(town, PopCitizens, float(citizens));
        SetClass(town, PopSlaves, float(slaves));
        town->TotalJobs = jobs;
    }
    // Builds the panel afresh on each call, so a test can change cash, tax or damage and call
    // again to see the effect. The town keeps b selected afterwards.
    PanelTexts Selected(Building* b) {
        town->SelectedBuilding = b;
        PanelTexts texts;
        town->PanelText(texts, 6);
        return texts;
    }
};

// Unemployment is measured on citizens alone: 300 citizens for 200 jobs leave 100 of 300 idle,
// 33%, and the 50 slaves do not enter into it. Slaves do fill jobs that citizens leave open: 100 +
// 150 hands cover 200 jobs, so no line appears, while 100 + 50 leave 50 jobs unfilled.
TEST_F(TownTexts, OverviewAndCategoryShowTheLabourLine) {
    struct Case {
        int citizens, slaves, jobs;
        const char* overviewLine; // "" none
        const char* categoryLine; // "" none
    } cases[] = {
        {300, 50, 200, "Unemployment\t\t<r>33%", "Unemployment\t\t<r>33%"},
        {100, 150, 200, "", ""},
        {100, 50, 200, "Need More Workers\t\t<r>50", "Vacancies"},
        {100, 20, 80, "Unemployment\t\t<r>20%", "Unemployment\t\t<r>20%"},
        {60, 30, 80, "", ""},
    };
    for (const Case& c : cases) {
        Staff(c.citizens, c.slaves, float(c.jobs));
        const std::string overview = town->OverviewText();
        const std::string stats = town->CategoryStatsText(0);
        SCOPED_TRACE(std::to_string(c.citizens) + "/" + std::to_string(c.slaves));
        // rfind from position 0 can match only at the start, so this checks that the text opens
        // with the title.
        EXPECT_EQ(overview.rfind("Wellspring Overview\n\n", 0), 0u);
        // An empty expectation needs its own branch, because Has finds an empty part in every text
        // and would pass without checking anything.
        if (*c.overviewLine)
            EXPECT_TRUE(Has(overview, c.overviewLine)) << overview;
        else
            EXPECT_FALSE(Has(overview, "Unemployment") || Has(overview, "Need More")) << overview;
        if (*c.categoryLine)
            EXPECT_TRUE(Has(stats, c.categoryLine)) << stats;
        else
            EXPECT_FALSE(Has(stats, "Unemployment") || Has(stats, "Vacancies")) << stats;
    }
}

TEST_F(TownTexts, InventoryCountsCompleteBuildingsOfPricedTypes) {
    Add(town, BT_Tent); // Cost 0: never listed
    Add(town, BT_House);
    Add(town, BT_House);
    Building* site = Add(town, BT_Market);
    // 3 of 10 days built gives the [30%] below. An unfinished building gets a grey line with its
    // progress instead of being added to an "x n" count.
    site->Progress = 3;
    site->BuildTime = 10;
    const std::string t = town->InventoryText();
    EXPECT_FALSE(Has(t, "Bivouac")) << t;
    EXPECT_TRUE(Has(t, "Cottage\t\tx 2\n")) << t;
    EXPECT_TRUE(Has(t, "<#888>Bazaar\t\t[30%]\n<#>")) << t;
}

TEST_F(TownTexts, SelectedBuildingSections) {
    Building* hut = Add(town, BT_Tent);
    EXPECT_FALSE(Has(Selected(hut).footer, "Integrity")); // Cost 0: no condition, no repair

    Building* hall = Add(town, BT_TownHall, 3);
    hall->XP = 0.0f;
    // 45 lies one 5% step below the rate at which the warning shows, so the pair of checks at 45
    // and 50 pins the limit from both sides.
    town->Economy->taxRate = 45;
    PanelTexts texts = Selected(hall);
    EXPECT_EQ(texts.title, "Moot Hall");
    EXPECT_TRUE(Has(texts.footer, "Building Integrity: 100%")) << texts.footer;
    EXPECT_TRUE(Has(texts.body, "Tax Rate:\t\t45%\t<!15> +5% <!>       <!16> -5% <!>\n"));
    EXPECT_FALSE(Has(texts.body, "MAXIMUM RATE!"));
    EXPECT_FALSE(Has(texts.body, "Building Level")); // no XP: no level section
    town->Economy->taxRate = 50;
    EXPECT_TRUE(Has(Selected(hall).body, "<#f00>MAXIMUM RATE!<#>"));

    // With the level at its maximum there is no next level to earn, so the MAX mark must replace
    // the "XP for Level" line however much XP the building has.
    hall->XP = 1e7f;
    hall->Level = hall->MaxLevel();
    texts = Selected(hall);
    EXPECT_TRUE(Has(texts.body, "<#ED7>MAX<#>")) << texts.body;
    EXPECT_FALSE(Has(texts.body, "XP for Level"));

    Building* house = Add(town, BT_House);
    house->Damage = 200.0f;
    // The same damage is shown twice: with cash in hand the footer offers the repair as a link
    // (the <!26> tag), and with none it only states the cost.
    Human().cash = 1e6;
    texts = Selected(house);
    EXPECT_TRUE(Has(texts.footer, "<!26><#ED7>EMERGENCY REPAIR - $")) << texts.footer;
    Human().cash = 0;
    EXPECT_TRUE(Has(Selected(house).footer, " to Repair\n"));

    Building* store = Add(town, BT_Warehouse);
    // Reserve days are shown as months of 30 days: 360 / 30 = 12, which is also where the [Max]
    // mark appears.
    town->Market->ReserveDays = 360;
    EXPECT_TRUE(Has(Selected(store).body, "Stock Reserve: 12 Months [Max]\n"));

    Building* building = Add(town, BT_Market);
    // 10 - 9 leaves one day, which checks the singular "Day"; the tooltip test covers the plural
    // with 7.
    building->Progress = 9;
    building->BuildTime = 10;
    EXPECT_TRUE(Has(Selected(building).body, "UNDER CONSTRUCTION\n\n1 Day To Go\n"));
}

TEST_F(TownTexts, BuildingTooltips) {
    Building* b = Add(town, BT_Market);
    b->Progress = 3;
    b->BuildTime = 10;
    // The tooltip takes an index into Buildings, not a pointer. The market was added last, so it
    // is the last entry, and the checks below reach the same building as index 0.
    const std::string t = town->BuildingTooltipText(int(town->Buildings.size()) - 1);
    EXPECT_TRUE(Has(t, "UNDER CONSTRUCTION\n" + GaugeTag(0.3f) + "\n7 Days To Go")) << t;
    EXPECT_EQ(GaugeTag(0.3f), "<|30>");

    town->Owner = 3; // a computer faction's town: the title line only
    EXPECT_EQ(town->BuildingTooltipText(0), "<#ED7>Bazaar<#>\n\r");
    // An index past the end or below zero gives an empty text, so a caller can pass the result of
    // a failed pick.
    EXPECT_EQ(town->BuildingTooltipText(5), "");
    EXPECT_EQ(town->BuildingTooltipText(-1), "");
}

TEST_F(TownTexts, ClassOverviewGaugesAreRelativeToTheLargestSpending) {
    Population* p = town->GetPopulation(PopCitizens);
    // Spending is shown multiplied by 30, so 2.0 reads $60 and 1.0 reads $30. The gauges divide by
    // the largest need: 2 / 2 fills the bar and 1 / 2 fills half of it.
    p->needs[0].smoothedSpending = 2.0f;
    p->needs[3].smoothedSpending = 1.0f;
    const std::string t = town->ClassOverviewText(PopCitizens);
    EXPECT_TRUE(Has(t, "$60\b\t" + GaugeTag(1.0f))) << t;
    EXPECT_TRUE(Has(t, "$30\b\t" + GaugeTag(0.5f))) << t;
    EXPECT_TRUE(Has(t, "Citizen Wages:\t\t<r>100%\b        <!19> +5% <!>"));
    // The wage buttons belong to the Citizens' page; the Nobles' page must not offer the raise
    // link.
    EXPECT_FALSE(Has(town->ClassOverviewText(PopNobles), "<!19>"));
    // The Slaves' row carries the slavery light and no town Security light.
    const std::string slaves = town->ClassOverviewText(PopSlaves);
    EXPECT_TRUE(Has(slaves, QueryTag(4, 15))) << slaves;
    EXPECT_FALSE(Has(slaves, HazardQueryTag(HZ_Security, town->GetHazard(HZ_Security)->Level())));
}

TEST(FinanceReport, TableLinksAndDetail) {
    PeriodLedger ledger;
    // Amounts are summed before they are cut to whole numbers. Income is 100.9 + 0.7 = 101.6,
    // shown as 101, and the balance is 51.1, shown as 51; cutting each entry first would give 100
    // and 50.
    ledger.Post(100.9, LedgerPrimary, "Figs");
    ledger.Post(-50.5, LedgerPrimary, "Wages");
    ledger.Post(0.7, LedgerPrimary, "Crumbs");
    // The report reads the last closed month, so the entries show up only after the month has
    // rolled.
    ledger.RollMonth();

    const std::string t = FinanceReportText(nullptr, 0, 3, 0, ledger);
    EXPECT_FALSE(Has(t, "Global")) << "no viewed town: no scope bar";
    EXPECT_EQ(t.rfind("\n  \t\t</68,0><#ED7>Month<#><!>  /  </68,1>Year<!>", 0), 0u) << t;
    EXPECT_TRUE(Has(t, "Primary\t\t<r>101\t<r>-50\t=\t<r>51\t<!70,3><@26><!>\n\n")) << t;
    EXPECT_TRUE(Has(t, "Expense:<#>\nFigs\t\t\t<r>100\tWages\t\t\t<r>-50\n")) << t;
    // The search starts at the detail heading, so only the itemised part is judged. Crumbs still
    // counts in the sector's total even though its own row is dropped.
    EXPECT_FALSE(Has(t.substr(t.find("In Detail")), "Crumbs")) << "0.7 truncates to 0";
    // Nothing posted this month yet: the last month of a new ledger is empty.
    PeriodLedger fresh;
    const std::string empty = FinanceReportText(nullptr, 0, 4, 4, fresh);
    EXPECT_TRUE(Has(empty, "<#ED7>Balance<#>\n\n\n\n\n\n\n\n\n\n\n\n\nIn Detail:\n")) << empty;
}

TEST(FinanceReport, SectorTotalsTruncateTheSum) {
    PeriodLedger ledger;
    ledger.Post(100.9, LedgerSecondary, "a");
    // Truncation goes toward zero: -50.5 reads -50, where rounding down would give -51. The
    // balance is 50.4, cut to 50.
    ledger.Post(-50.5, LedgerSecondary, "b");
    ledger.RollMonth();
    const std::string t = FinanceReportText(nullptr, 0, 4, 1, ledger);
    EXPECT_TRUE(Has(t, "Secondary\t\t<r>100\t<r>-50\t=\t<r>50\t")) << t;
}

TEST_F(TownTexts, FinanceReportScopeBarWithATown) {
    // Giving a town brings in the scope bar. The 1 picks Year and the 3 picks Town, and the
    // highlighted entries carry those same numbers in their links.
    const std::string t = FinanceReportText(town, 1, 3, 4, Human().ledger);
    EXPECT_TRUE(Has(t, "</68,3><#ED7>Town<#><!>  /  </68,4>Global<!>")) << t;
    EXPECT_TRUE(Has(t, "</68,1><#ED7>Year<#><!>")) << t;
}

TEST(TwoColumns, PadsTheLeftLineToFourTabs) {
    // Tabs already in the left line count toward the four: "a" has none and gets four, "b\tc" has
    // one and gets three. The left side's second line is kept although the right side has run out.
    EXPECT_EQ(TwoColumnText("a\nb\tc\n", "x\n"), "a\t\t\t\tx\nb\tc\t\t\t\n");
    EXPECT_EQ(TwoColumnText("", ""), "\t\t\t\t\n");
    // A left line with more than four tabs gets no padding and loses none.
    EXPECT_EQ(TwoColumnText("\t\t\t\t\tw", "z"), "\t\t\t\t\twz\n");
}

TEST_F(TownTexts, HazardTooltipsAtTheirLevels) {
    town->RaiseLevel(TownLevelTown);
    Hazard* repairs = town->GetHazard(HZ_Repairs);
    repairs->SetLevel(LevelAwful);
    EXPECT_EQ(repairs->TooltipText(*town), std::string(LevelWord(LevelAwful)) +
                                               LevelColourTag(LevelAwful) +
                                               "\nBuild a Builders' Yard<#>");
    Add(town, BT_BuildingYard);
    EXPECT_FALSE(Has(repairs->TooltipText(*town), "Build"));

    auto* popularity = static_cast<HazardPopularity*>(town->GetHazard(HZ_Popularity));
    // A ratio of 2.5 would read 250, so this checks that the figure stops at 200.
    popularity->SetRatio(2.5f, 1.0f);
    EXPECT_TRUE(Has(popularity->TooltipText(*town), ">200<#>"));

    auto* security = static_cast<HazardSecurity*>(town->GetHazard(HZ_Security));
    // The risk shown is capped at 1000, and below the cap it loses its fraction, so 12.7 reads 12.
    security->m_riskAccumulator = 5000.0f;
    EXPECT_TRUE(Has(security->TooltipText(*town), " Risk:  1000\b<#>"));
    security->m_riskAccumulator = 12.7f;
    EXPECT_TRUE(Has(security->TooltipText(*town), " Risk:  12\b<#>"));

    // Every class is emptied before ten citizens are put back, so the food tooltip has a single
    // class row to show, counted by its '\r'.
    for (int c = 0; c < PopClassCount; ++c) SetClass(town, c, 0.0f);
    SetClass(town, PopCitizens, 10.0f);
    const std::string food = town->GetHazard(HZ_Food)->TooltipText(*town);
    EXPECT_EQ(CountChar(food, '\r'), 1) << food;
    EXPECT_TRUE(Has(food, " Citizens\t"));
    const std::string health = town->GetHazard(HZ_Health)->TooltipText(*town);
    EXPECT_TRUE(Has(health, IconTag(HazardIconId(HZ_Medical)))) << health;

    // 50 jobs against 10 citizens and no slaves leave work undone, which turns the employment hint
    // into a call for housing.
    town->TotalJobs = 50.0f;
    EXPECT_TRUE(Has(town->GetHazard(HZ_Employment)->TooltipText(*town),
                    IconTag(16) + "Need more Worker Housing."));
}

TEST_F(TownTexts, WorstHazardIgnoresUnratedHazardsAndPopularity) {
    // With no hazard rated, the search falls back to Morale and its icon, 50, and still fills in
    // the index and the level.
    for (int i = 0; i < TownHazardCount; ++i) town->GetHazard(i)->SetLevel(LevelNA);
    uint32_t colour = 0;
    int level = -1, index = -1;
    EXPECT_EQ(WorstHazardIcon(*town, &colour, &level, &index), 50);
    EXPECT_EQ(index, HZ_Morale);
    EXPECT_EQ(level, LevelNA);

    // Popularity is put at the awful level to show that it is passed over even when two rated
    // hazards are only poor.
    town->GetHazard(HZ_Popularity)->SetLevel(LevelAwful);
    town->GetHazard(HZ_Goods)->SetLevel(LevelPoor);
    town->GetHazard(HZ_Water)->SetLevel(LevelPoor); // same ratio: the lower index wins
    EXPECT_EQ(WorstHazardIcon(*town, &colour, &level, &index), HazardIconId(HZ_Goods));
    EXPECT_EQ(index, HZ_Goods);
    EXPECT_EQ(colour, LevelColour(LevelPoor));
}

TEST(HazardLights, RowsBendIntoArcs) {
    const auto spots = HazardLightLayout(0.0f, 0.0f, 200.0f, 160.0f);
    EXPECT_EQ(spots[0].hazard, HZ_Repairs);
    EXPECT_EQ(spots[14].hazard, HZ_Popularity);
    EXPECT_FLOAT_EQ(spots[14].x, 21.0f);
    EXPECT_FLOAT_EQ(spots[14].w, 148.0f);
    // The ends of row 0 sit lower than its middle; the middle is not moved.
    EXPECT_GT(spots[0].y, spots[2].y);
    EXPECT_FLOAT_EQ(spots[2].y, 0.0f);
    // Each row is a quarter of the height, 40, so row 3 starts at 120 and the light sits 2 above
    // that, at 118.
    EXPECT_FLOAT_EQ(spots[13].y, 3.0f * 160.0f / 4.0f - 2.0f); // Morale
}

TEST(Markup, ColourTagWritesFourNibbles) {
    // Each byte, in the order alpha, red, green, blue, keeps only its high digit: 80 12 34 56
    // becomes 8 1 3 5.
    EXPECT_EQ(ColourTag(0xFF0088FFu), "<#F08F>");
    EXPECT_EQ(ColourTag(0x80123456u), "<#8135>");
}

} // namespace
