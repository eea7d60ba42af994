// The date text, the year summary and the victory sheet.

#include <gtest/gtest.h>

#include <string>

#include "economy/money_fixture.h"

#include "core/text_format.h"
#include "missions/goal_list.h"
#include "world/game_stats.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class YearTexts : public moneytest::MoneyGame {
protected:
    // Replaces the whole history; records go from the oldest year to the newest.
    void History(std::initializer_list<PlayerStats> records) {
        Human().history.assign(records.begin(), records.end());
    }
    // The delta column of a figure's line: what follows its third column.
    std::string Line(const std::string& label) {
        const std::string t = game.GetYearSummaryText();
        const size_t at = t.find(label + "<#>");
        // Cuts from the label up to the blank line that ends the row, and gives an empty string
        // when the label is not found. The label is searched together with its closing tag, so the
        // same word elsewhere in the text does not match.
        return at == std::string::npos ? "" : t.substr(at, t.find("\n\n", at) - at);
    }
};

TEST_F(YearTexts, DateRollsOverAtMonthAndYearEnds) {
    const struct {
        double day;
        const char* text;
    } cases[] = {{0, "1/1/1696"}, {29.9, "30/1/1696"}, {359, "30/12/1696"}, {360, "1/1/1697"}};
    // Months have 30 days and years 360. Day 359 is 11 full months and 29 days, hence 30/12, and
    // the fraction in 29.9 is cut off, not rounded up into the next month.
    for (const auto& c : cases) {
        game.dayClock = c.day;
        EXPECT_EQ(GetDateText(), c.text) << c.day;
    }
}

TEST_F(YearTexts, FirstYearShowsTheFrameWithEmptyColumns) {
    History({});
    game.lastYear = 0;
    const std::string t = game.GetYearSummaryText();
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. With lastYear at 0 the newest column is 1695, the year before the game begins.
    EXPECT_EQ(t.rfind("<#ED7>Year Summary 1695<#>\n\n<#ED7>Year\t\t<r>1693\t\t<r>1694\t\t<r>1695"
                      "\t\t<r>Delta\b<#>\n\n",
                      0),
              0u)
        << t;
    EXPECT_TRUE(Has(t, "<#F08F>Population<#>\t\t\t\t\t\t\t\t\n\n")) << t;
    EXPECT_FALSE(Has(t, "%<#>"));
}

TEST_F(YearTexts, DeltasInPercentAndPoints) {
    const struct {
        int oldValue, newValue;
        const char* delta; // "" none
    } wealth[] = {
        {1000, 3000, "<r><#4f4>+200%<#>"},
        {100, 5000, "<r><#4f4>+1,000%<#>"},
        {4000, 3000, "<r><#f44>-25%<#>"},
        {0, 500, "<r><#4f4>+1,000%<#>"},
        {0, -500, ""}, // a fall from exactly zero has no percentage
        {700, 700, ""},
    };
    // The change is taken relative to the older value: 1000 to 3000 is +200%. Gains stop at
    // +1,000%, so 100 to 5000 does not show its 4,900%, and a rise from zero shows the same limit
    // instead of dividing by zero.
    for (const auto& c : wealth) {
        PlayerStats older, newer;
        older.wealth = c.oldValue;
        newer.wealth = c.newValue;
        History({older, newer});
        game.lastYear = 2;
        const std::string line = Line("Wealth");
        SCOPED_TRACE(line);
        if (*c.delta)
            EXPECT_EQ(line.substr(line.size() - std::string(c.delta).size()), c.delta);
        else
            EXPECT_FALSE(Has(line, "%<#>"));
    }
    // Popularity is already a percentage, so its delta is a plain difference: 55 - 60 = -5, where
    // a relative change would show about -8%.
    PlayerStats a, b;
    a.popularity = 60;
    b.popularity = 55;
    History({a, b});
    EXPECT_TRUE(Has(Line("Popularity"), "<r>55%\t\t<r><#f44>-5%<#>")) << Line("Popularity");
}

TEST_F(YearTexts, ColumnsAreTheLastThreeYearsOldestFirst) {
    PlayerStats r[4];
    // Four records for three columns: the oldest, 1000, must drop out. The delta compares the last
    // two, 4000 against 3000, which is 33% after rounding.
    for (int i = 0; i < 4; ++i) r[i].income = 1000 * (i + 1);
    History({r[0], r[1], r[2], r[3]});
    EXPECT_TRUE(Has(Line("Income"), "<r>$2,000\t\t<r>$3,000\t\t<r>$4,000\t\t<r><#4f4>+33%<#>"))
        << Line("Income");
}

TEST_F(YearTexts, VictorySheetEndsWithTheScore) {
    game.lastYear = 0;
    // The sheet names the current year, 1696, although the year summary for the same lastYear is
    // headed 1695.
    const std::string t = game.GetVictoryText();
    EXPECT_EQ(t.rfind("Victory!\n\nYear\t\t\t<r>1696\n\n", 0), 0u) << t;
    PlayerStats stats;
    // The score is collected from the same unchanged game state as the sheet, so both must agree.
    stats.Collect();
    EXPECT_TRUE(Has(t, "\n\n\n\nScore\t\t\t<r>" + MoneyText(stats.GetScore()))) << t;
    EXPECT_EQ(t.back(), MoneyText(stats.GetScore()).back());
}

} // namespace
