#pragma once
// Whole numbers from money and head counts that may lie beyond an int: sums are taken in 64 bits
// and anything past the 32-bit range is held at its end, so a figure far beyond any real game
// never wraps or turns into undefined behaviour on its way to an int.

#include <cstdint>
#include <limits>

// The value truncated toward zero and held within the int32 range; NaN gives 0.
constexpr int32_t SaturatedInt32(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

constexpr int32_t SaturatedInt32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
