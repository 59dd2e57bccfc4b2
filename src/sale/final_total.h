#pragma once

#include <optional>
#include <string>
#include <string_view>

// The totals panel's arithmetic: the overall discount, the charge and the
// round-off to the next half unit.
struct FinalTotal {
    // No discount, charge or payment of a sale in this shop comes near it:
    // above it the cashier typed a number by mistake.
    static constexpr double amountCeiling = 10'000'000;

    // Why a sale with these totals may not be completed, and at which field.
    struct Refusal {
        enum class Field { discount, charge };
        Field field;
        std::string message;
    };

    double finalTotal = 0;
    double appliedDiscount = 0; // the number read from the discount field
    double serviceCharge = 0;   // the number read from the charge field

    // Discount and charge texts are read as numbers (0 when none). "fixed"
    // subtracts the discount; any other type takes discount ÷ 100 × sub total
    // off. The charge is added, then the sum is rounded off. An amount out
    // of its field's range (see discountOutOfRange, outOfRange) counts 0 in
    // the total but stays as read, so refusal() still names it. Nothing else
    // bounds the result: a discount above the sub total gives a negative
    // total.
    static FinalTotal compute(double subTotal, std::string_view discountText, std::string_view discountType,
                              std::string_view chargeText);

    // The arithmetic above stands as it is; completing the sale is refused
    // while the discount or charge is negative, not finite or above the
    // ceiling, a percentage is above 100, or the final total is below zero.
    std::optional<Refusal> refusal(std::string_view discountType) const;

    // A typed amount that no payment or discount can be: negative, not
    // finite or above the ceiling.
    static bool outOfRange(double amount);
    // A discount its field refuses: out of range, or a percentage above 100.
    static bool discountOutOfRange(double discount, std::string_view discountType);

    // Moves x up to the next half unit. The fraction is taken towards minus
    // infinity (also for negative x); within 0.00001 of a whole or a half
    // unit, x stays as it is.
    static double customRoundOff(double x);

    // The value rounded to two decimals, a tie away from zero (as shown).
    static double twoDecimals(double value);
};
