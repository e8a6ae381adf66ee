#pragma once
// Sums that reach a saved record or the screen stop at the largest value the
// record holds instead of wrapping: a wrapped score shows negative, is reported
// so, and its record is refused at the next start.
#include <climits>
#include <cstdint>

namespace plk {

// a + b, held within [INT_MIN, INT_MAX].
constexpr int saturatingAdd(int a, std::int64_t b) {
    // Both halves fit in 64 bits for any b that is not itself near the 64-bit edge.
    if (b > std::int64_t(INT_MAX) - a) return INT_MAX;
    if (b < std::int64_t(INT_MIN) - a) return INT_MIN;
    return static_cast<int>(a + b);
}

// total += add, saturating; for the game's counters.
constexpr int& addSaturating(int& total, std::int64_t add) { return total = saturatingAdd(total, add); }

// a * b, held within the int range.
constexpr int saturatingMul(int a, int b) {
    const std::int64_t p = std::int64_t(a) * b;
    return p > INT_MAX ? INT_MAX : p < INT_MIN ? INT_MIN : static_cast<int>(p);
}

}  // namespace plk
