/*
 * Pins the exact text made from integers, money, durations, clock times, short floats and save
 * dates, and the way text is split into tokens. The number tests run tables of inputs and expected
 * strings, using the expected text as the trace so that a failure names its case. The token test
 * instead hands each returned position to the next call.
 */
#include "core/text_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

namespace {

// Groups after the first keep their zeros, as in 1,001,005. The smallest int64_t has no positive
// counterpart, so negating it to get its digits would overflow.
TEST(TextFormat, IntegerTexts) {
    struct Case {
        int64_t value;
        const char* plain;
        const char* grouped;
    } cases[] = {
        {0, "0", "0"},
        {7, "7", "7"},
        {-7, "-7", "-7"},
        {999, "999", "999"},
        {1000, "1000", "1,000"},
        {1005, "1005", "1,005"},
        {-1000, "-1000", "-1,000"},
        {999999, "999999", "999,999"},
        {1001005, "1001005", "1,001,005"},
        {-1234567, "-1234567", "-1,234,567"},
        {2147483647, "2147483647", "2,147,483,647"},
        {-2147483647 - 1, "-2147483648", "-2,147,483,648"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808", "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(IntToText(c.value), c.plain);
        EXPECT_EQ(GroupedNumberText(c.value), c.grouped);
    }
    std::string text = "Day ";
    AppendIntText(text, -3);
    EXPECT_EQ(text, "Day -3");
}

// Converting a double outside the int64_t range is undefined, so such amounts stop at the nearest
// limit and NaN gives 0. An amount cut to zero loses its sign: -0.5 gives "0".
TEST(TextFormat, MoneyTruncatesTowardZero) {
    struct Case {
        double amount;
        const char* text;
    } cases[] = {
        {1999.99, "1,999"},
        {2.9, "2"},
        {-2.9, "-2"},
        {-0.5, "0"},
        {0.0, "0"},
        {5e9, "5,000,000,000"}, // beyond 32 bits
        {-3e9, "-3,000,000,000"},
        {std::nan(""), "0"},
        {1e300, "9,223,372,036,854,775,807"},
        {-std::numeric_limits<double>::infinity(), "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MoneyText(c.amount), c.text);
    }
    EXPECT_EQ(MoneyText(1999.99f), "1,999"); // the float callers pass
}

// A month counts 30 days and a year 360, so 400 is 360 + 30 + 10, or "1y 1m 10d". Once a larger
// unit appears, the smaller ones stay even at zero.
TEST(TextFormat, DurationUnits) {
    struct Case {
        double days;
        const char* text;
    } cases[] = {
        {0, "0d"},         {29.9, "29d"},      {30, "1m 0d"},
        {45, "1m 15d"},    {359, "11m 29d"},   {360, "1y 0m 0d"},
        {365, "1y 0m 5d"}, {400, "1y 1m 10d"}, {std::nan(""), "0d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DurationText(c.days), c.text);
    }
}

// Hours run past 24 instead of wrapping into days, and a negative time is its positive text behind
// a minus sign.
TEST(TextFormat, ClockTexts) {
    struct Case {
        int64_t seconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},     {9, "00:00:09"},       {3661, "01:01:01"}, {86399, "23:59:59"},
        {86400, "24:00:00"}, {360000, "100:00:00"}, {-61, "-00:01:01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ClockText(c.seconds), c.text);
    }
}

TEST(TextFormat, ShortFloatTexts) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {{2.5f, "2.5"},   {3.0f, "3"},   {0.0f, "0"},       {0.125f, "0.125"},
                 {-1.5f, "-1.5"}, {10.0f, "10"}, {100.0004f, "100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShortFloatText(c.value), c.text);
    }
}

TEST(TextFormat, SaveDateInLocalTime) {
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 2; // March
    when.tm_mday = 5;
    when.tm_hour = 7;
    when.tm_min = 4;
    // Lets mktime work out whether daylight saving applies on that date.
    when.tm_isdst = -1;
    // mktime reads the fields as local time, so the expected text holds in whatever time zone the
    // test runs.
    const FileTime t = std::mktime(&when);
    EXPECT_EQ(SaveDateText(t), "05/03/2026  07:04");
}

TEST(TextFormat, NextTokenSplitsAtSpacesTabsAndLineFeeds) {
    // Room for seven characters and the closing zero.
    char token[8];
    const char* rest = NextToken("alpha \t beta\ngamma", token, sizeof token);
    EXPECT_STREQ(token, "alpha");
    rest = NextToken(rest, token, sizeof token);
    EXPECT_STREQ(token, "beta");
    EXPECT_EQ(*rest, '\n'); // line feeds end a token but are not skipped

    rest = NextToken("verylongtoken next", token, sizeof token);
    EXPECT_STREQ(token, "verylon"); // cut to the destination
    // The cut part "gtoken" is skipped too, so it does not come back as a token of its own.
    EXPECT_STREQ(rest, "next");

    rest = NextToken("", token, sizeof token);
    EXPECT_STREQ(token, "");
    EXPECT_STREQ(rest, "");
}

} // namespace
