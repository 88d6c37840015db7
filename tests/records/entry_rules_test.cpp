#include "records/entry_rules.h"

#include <gtest/gtest.h>

#include <limits>

using records::decimalQuotient;

namespace {

// The quotient of the two values as their decimal texts read, rounded half away
// from zero: the binary quotient's remainder never decides the last place.
TEST(DecimalQuotient, RoundsTheDecimalQuotientHalfAwayFromZero) {
    const struct {
        double a, b;
        int places;
        double expected;
    } cases[] = {
        {4566.15, 10, 2, 456.62}, // binary: 456.61499999999995
        {1.45, 2, 2, 0.73},       // binary: 0.72499999999999998
        {0.15, 2, 2, 0.08},       //
        {-1.45, 2, 2, -0.73},     // away from zero on either side
        {1.45, -2, 2, -0.73},     //
        {10, 3, 2, 3.33},         //
        {20, 3, 2, 6.67},         //
        {100.01, 0.5, 2, 200.02}, //
        {0, 7, 2, 0},             //
        {5, 0, 2, 0},             // no quotient
        {2.5, 1, 0, 3},           //
        {123456789.99, 1000, 2, 123456.79},
        {1e30, 3, 2, 3.333333333333333e29}, // too many digits: the binary quotient, rounded
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(decimalQuotient(c.a, c.b, c.places), c.expected) << c.a << " / " << c.b;
    EXPECT_EQ(decimalQuotient(4566.15, 10, 2), 456.62); // the very double the text 456.62 reads as
    EXPECT_EQ(decimalQuotient(std::numeric_limits<double>::infinity(), 2, 2), 0);
}

} // namespace
