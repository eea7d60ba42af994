/*
 * Turns integers, amounts, spans of days or seconds, floats and file times into text, and cuts
 * single tokens out of C strings. Doubles are first truncated into the 64-bit range, and signed
 * values are split into a sign and an unsigned magnitude, so the digit loops work on unsigned
 * numbers alone. Nothing is kept between calls.
 */
#include "core/text_format.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "platform/os/os.h"

namespace {

// Magnitude of a signed value as unsigned, correct for the most negative value too.
uint64_t Magnitude(int64_t v) { return v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v); }

// Digits come out lowest first and are copied back in reverse. The largest 64-bit value has 20
// digits, so the buffer holds them all.
std::string UnsignedText(uint64_t v) {
    char digits[24];
    int n = 0;
    // The test stands at the end so that zero still gives one digit.
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    std::string s;
    s.reserve(n);
    while (n > 0) s.push_back(digits[--n]);
    return s;
}

// Truncates toward zero into the 64-bit range; NaN gives 0.
int64_t TruncateToInt64(double v) {
    if (std::isnan(v)) return 0;
    const double limit = 9223372036854775808.0; // 2^63
    // 2^63 is exact as a double but one past the largest int64_t, so equality must be caught too;
    // casting an out-of-range double is undefined.
    if (v >= limit) return std::numeric_limits<int64_t>::max();
    if (v <= -limit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

void AppendTwoDigits(std::string& s, uint64_t v) {
    if (v < 10) s.push_back('0');
    s += UnsignedText(v);
}

} // namespace

std::string IntToText(int64_t value) {
    std::string s;
    AppendIntText(s, value);
    return s;
}

void AppendIntText(std::string& text, int64_t value) {
    if (value < 0) text.push_back('-');
    text += UnsignedText(Magnitude(value));
}

std::string GroupedNumberText(int64_t value) {
    uint64_t rest = Magnitude(value);
    if (rest == 0) return "0";
    std::string groups; // built from the lowest group up, reversed at the end
    int digits = 0;
    while (rest != 0) {
        // A comma goes in before the 4th, 7th and later digits: 1005 builds "500,1", which
        // reverses to "1,005".
        if (digits > 0 && digits % 3 == 0) groups.push_back(',');
        groups.push_back(char('0' + rest % 10));
        rest /= 10;
        ++digits;
    }
    if (value < 0) groups.push_back('-');
    return std::string(groups.rbegin(), groups.rend());
}

std::string MoneyText(double amount) { return GroupedNumberText(TruncateToInt64(amount)); }

std::string DurationText(double days) {
    const int64_t d = TruncateToInt64(days);
    const int64_t m = d / 30;
    // 400 days give m = 13 and r = 10, then y = 1 and n = 1: "1y 1m 10d".
    const int64_t r = d - 30 * m;
    const int64_t y = m / 12;
    const int64_t n = m % 12;
    std::string s;
    if (y != 0) {
        AppendIntText(s, y);
        s += "y ";
    }
    // Once there is a year the months appear even when 0: 365 days read "1y 0m 5d".
    if (y != 0 || n != 0) {
        AppendIntText(s, n);
        s += "m ";
    }
    AppendIntText(s, r);
    s += "d";
    return s;
}

std::string ClockText(int64_t seconds) {
    // A negative span is shown as its size with a minus sign; splitting it digit-wise gives nonsense.
    std::string s = seconds < 0 ? "-" : "";
    const uint64_t total = Magnitude(seconds);
    AppendTwoDigits(s, total / 3600);
    s.push_back(':');
    // 3725 seconds give 1, 62 % 60 = 2 and 5: "01:02:05".
    AppendTwoDigits(s, total / 60 % 60);
    s.push_back(':');
    AppendTwoDigits(s, total % 60);
    return s;
}

std::string ShortFloatText(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", double(value));
    std::string s = buffer;
    // Texts without a point, such as "inf", are left whole.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

std::string SaveDateText(FileTime time) {
    LocalTime local;
    if (!ToLocalTime(time, local)) return {};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%d  %02d:%02d", local.day, local.month,
                  local.year, local.hour, local.minute);
    return buffer;
}

const char* NextToken(const char* source, char* destination, size_t destinationSize) {
    size_t n = 0;
    while (*source != '\0' && *source != ' ' && *source != '\t' && *source != '\n') {
        // One byte stays reserved for the terminator, while the source moves on even when the byte
        // is dropped.
        if (n + 1 < destinationSize) destination[n++] = *source;
        ++source;
    }
    if (destinationSize > 0) destination[n] = '\0';
    while (*source == ' ' || *source == '\t') ++source;
    return source;
}
