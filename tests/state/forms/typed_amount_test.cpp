/*
 * Checks the function that decides whether a typed amount or quantity is acceptable, giving either
 * the text of the refusal or nothing. Shared cases cover its default arguments, and a local table
 * varies whether blanks are allowed and whether a whole number is needed.
 */
#include "state/forms/typed_amount.h"

#include "typed_amount_cases.h"

#include <gtest/gtest.h>

using TypedAmount::Empty;
using TypedAmount::Kind;

TEST(TypedAmountTest, RequiredAmounts) {
    for (const TypedAmountCase& c : typedAmountCases())
        EXPECT_EQ(TypedAmount::problem(c.typed), c.refusal) << c.typed;
}

TEST(TypedAmountTest, CeilingZeroBlanksAndQuantities) {
    struct Case {
        std::string typed;
        Empty empty;
        Kind kind;
        std::optional<std::string> refusal;
    };
    // The ceiling itself passes and one cent more is refused. 1e400 is too large for a double and
    // gets the same answer as "inf". Spaces count as empty, and "5.0000" passes as a whole number.
    const std::vector<Case> cases{
        {"1000000000", Empty::refused, Kind::amount, std::nullopt},
        {"1000000000.01", Empty::refused, Kind::amount, "Amount cannot be above 1,000,000,000"},
        {"0", Empty::refused, Kind::amount, std::nullopt},
        {"inf", Empty::refused, Kind::amount, "Please enter a number, such as 12.50"},
        {"1e400", Empty::refused, Kind::amount, "Please enter a number, such as 12.50"},
        {"   ", Empty::refused, Kind::amount, "Please enter an amount"},
        {"   ", Empty::allowed, Kind::amount, std::nullopt},
        {"", Empty::refused, Kind::quantity, "Please enter a quantity"},
        {"", Empty::allowed, Kind::quantity, std::nullopt},
        {"3", Empty::refused, Kind::quantity, std::nullopt},
        {"5.0000", Empty::refused, Kind::quantity, std::nullopt},
        {"2.5", Empty::refused, Kind::quantity, "Please enter a whole number, such as 3"},
        {"-1", Empty::refused, Kind::quantity, "Quantity cannot be negative"},
        {"2000000000", Empty::refused, Kind::quantity, "Quantity cannot be above 1,000,000,000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypedAmount::problem(c.typed, c.empty, c.kind), c.refusal) << c.typed;
}
