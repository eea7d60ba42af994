#pragma once
// Number, money, duration and clock texts for every panel and message, the save page's file date,
// and the whitespace tokenizer of the keyword-text reader.
//
// The texts are plain std::string values: the rest of the game builds and joins its texts as
// std::string, and short texts live inside the string object anyway. PoolString (core/pool.h) is
// there for callers that want pooled storage; it converts from these with PoolString(text).

#include <cstdint>
#include <string>
#include <string_view>

#include "core/user_path.h" // FileTime

// Decimal text, a leading "-" for negatives ("-12").
std::string IntToText(int64_t value);
// Appends the decimal text of value to text.
void AppendIntText(std::string& text, int64_t value);

// Decimal text with "," between groups of three digits: 0 "0", 1005 "1,005", -1234567 "-1,234,567".
// Works for every 64-bit value, the most negative included.
std::string GroupedNumberText(int64_t value);

// GroupedNumberText of the amount truncated toward zero (1999.99 "1,999", -2.9 "-2"). No currency
// sign: callers write "$" where they want one. NaN shows as "0"; amounts beyond the 64-bit range
// are held at its ends.
std::string MoneyText(double amount);

// Days as "1y 1m 10d", "1m 15d" or "29d" (30-day months, 12-month years, truncated toward zero).
std::string DurationText(double days);

// Seconds as "hh:mm:ss"; hours are not wrapped at 24 ("100:00:00").
std::string ClockText(int64_t seconds);

// "%.3f" without trailing zeros or a trailing point: 2.5 "2.5", 3 "3", 0 "0".
std::string ShortFloatText(float value);

// A file time in local time as "dd/mm/yyyy  hh:mm" (two spaces between date and time).
std::string SaveDateText(FileTime time);

// Copies the source up to the first space, tab or line feed (or its end) into destination, ending
// it with a zero byte, then skips spaces and tabs (not line feeds) and returns the position reached.
// destinationSize bounds the copy (the token is cut to destinationSize - 1 bytes; the whole token is
// still skipped in the source).
const char* NextToken(const char* source, char* destination, size_t destinationSize);
