/*
 * Checks the arithmetic behind the amount due: subtotal less discount plus service charge, then
 * rounded up to the next half unit, and the separate rounding to two decimals. compute takes the
 * discount and the charge as typed text and returns the total together with the amounts it read,
 * which can differ from the amounts it counted. The tables feed each step with values next to its
 * limits, where binary fractions and signs matter.
 */
#include "sale/final_total.h"

#include "helpers/json.h"

#include <gtest/gtest.h>

TEST(FinalTotalTest, RoundOffToTheNextHalfUnit) {
    // A value within a few millionths of a whole or half unit must not jump a step: 12.000004 and
    // 19.499996 stay as they are, while 0.01 does move to 0.5. Below zero, -3.7 lies 0.3 above -4
    // and goes to -3.5; -3.2 lies 0.8 above it and goes to -3.
    const std::pair<double, double> cases[] = {
        {12.20, 12.5},
        {12.50, 12.5},
        {12.70, 13.0},
        {12.0, 12.0},
        {12.000004, 12.000004},
        {19.999995, 20.0},
        {19.500004, 19.500004},
        {19.499996, 19.499996},
        {0.0, 0.0},
        {0.01, 0.5},
        {0.51, 1.0},
        // The fraction is taken towards minus infinity, also below zero.
        {-3.2, -3.0},
        {-3.7, -3.5},
        {-0.5, -0.5},
        {-5.0, -5.0},
        {-12.000004, -12.0},
    };
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(FinalTotal::customRoundOff(x), expected) << JsonUtil::numberText(x);
    // The leftover millionths vanish once the amount is shown with two decimals.
    EXPECT_EQ(JsonUtil::fixed2(FinalTotal::customRoundOff(12.000004)), "12.00");
    EXPECT_EQ(JsonUtil::fixed2(FinalTotal::customRoundOff(19.500004)), "19.50");
}

TEST(FinalTotalTest, DiscountChargeAndRoundOff) {
    struct Case {
        double subTotal;
        const char* discount;
        const char* type;
        const char* charge;
        double finalTotal;
        double applied;
        double serviceCharge;
    };
    // In the first row 37.3 less 10 percent is 33.57, which rounds up to 34. The charge joins
    // before the rounding: 10.2 plus 3.5 is 13.7, giving 14.
    const Case cases[] = {
        {37.3, "10", "percentage", "0.0", 34.0, 10.0, 0.0},
        {20, "25", "fixed", "0.0", -5.0, 25.0, 0.0},
        {10.2, "0.0", "fixed", "3.5", 14.0, 0.0, 3.5},
        {10, "abc", "fixed", "x", 10.0, 0.0, 0.0},
        {10, "", "fixed", "", 10.0, 0.0, 0.0},
        {10, "inf", "fixed", "nan", 10.0, 0.0, 0.0},
        {10, "1,5", "fixed", "0x10", 10.0, 0.0, 0.0},
        {10, " 2 ", "fixed", " 1 ", 9.0, 2.0, 1.0},
        // Anything but "fixed" is a percentage.
        {40, "10", "bogus", "0.0", 36.0, 10.0, 0.0},
        // An amount out of its field's range is read as typed but counts 0,
        // as if the field were empty; a discount above the total counts.
        {40, "-5", "fixed", "0.0", 40.0, -5.0, 0.0},
        {27, "0", "fixed", "-10", 27.0, 0.0, -10.0},
        {40, "150", "percentage", "1", 41.0, 150.0, 1.0},
        {40, "-1", "percentage", "0", 40.0, -1.0, 0.0},
        {40, "10000001", "fixed", "20000000", 40.0, 10000001.0, 20000000.0},
        {40, "10000000", "fixed", "10000000", 40.0, 10000000.0, 10000000.0},
        {40, "60", "fixed", "0.0", -20.0, 60.0, 0.0},
        {40, "100", "percentage", "0.0", 0.0, 100.0, 0.0},
        {19.999995, "0.0", "fixed", "0.0", 20.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const FinalTotal t = FinalTotal::compute(c.subTotal, c.discount, c.type, c.charge);
        // The total comes out of arithmetic and gets a small tolerance; the two amounts read from
        // text must match exactly.
        EXPECT_DOUBLE_EQ(t.finalTotal, c.finalTotal) << c.subTotal << " " << c.discount << " " << c.type;
        EXPECT_EQ(t.appliedDiscount, c.applied) << c.discount;
        EXPECT_EQ(t.serviceCharge, c.serviceCharge) << c.charge;
    }
}

// 1.005 has no exact binary form and is stored slightly too low, so it gives 1.0, whereas 0.125 is
// exact and gives 0.13.
TEST(FinalTotalTest, TwoDecimalsAsShown) {
    // Binary values just below a tie stay below it; exact ties go away from zero.
    const std::pair<double, double> cases[] = {
        {0.125, 0.13}, {-0.125, -0.13},   {1.005, 1.0},       {2.675, 2.67}, {-2.675, -2.67},
        {34.0, 34.0},  {19.500004, 19.5}, {12.345678, 12.35}, {-0.001, 0.0}, {0.1 + 0.2, 0.3},
    };
    // Negative zero equals 0.0 in this comparison, so the sign left after rounding -0.001 is not
    // checked.
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(FinalTotal::twoDecimals(value), expected) << JsonUtil::numberText(value);
}
