// Sums that reach a record or the screen stop at the top of the int range.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "state/saturating.h"

using namespace plk;

namespace {

// Pins down the clamping sum and product: results within the int range come back exact, and others
// stop at INT_MAX or INT_MIN.
TEST(Saturating, SumsAndProductsStopAtTheEdgesOfTheIntRange) {
    struct Case {
        int a;
        std::int64_t b;
        int sum;
    };
    // 2147480000 + 19980 would be 2147499980, above the limit of 2147483647, so the sum stops
    // there.
    const Case cases[] = {
        {0, 10, 10},
        {INT_MAX - 10, 10, INT_MAX},
        {INT_MAX - 10, 11, INT_MAX},
        {INT_MAX, 1, INT_MAX},
        {INT_MAX, INT_MAX, INT_MAX},
        {2147480000, 19980, INT_MAX},
        {INT_MIN, -1, INT_MIN},
        {INT_MIN + 5, -10, INT_MIN},
        {INT_MAX, -1, INT_MAX - 1},
        {INT_MIN, INT_MAX, -1},
        {0, std::int64_t(1) << 40, INT_MAX},
        {0, -(std::int64_t(1) << 40), INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
        int total = c.a;
        // This form changes its first argument and also returns the result, so both are checked.
        EXPECT_EQ(addSaturating(total, c.b), c.sum);
        EXPECT_EQ(total, c.sum);
    }
    EXPECT_EQ(saturatingMul(3, 1 << 30), INT_MAX);
    EXPECT_EQ(saturatingMul(-3, 1 << 30), INT_MIN);
    EXPECT_EQ(saturatingMul(7, 25200), 176400);
}

}  // namespace
