/*
 * Judges text typed into an amount or quantity field: problem gives the first message that
 * applies, testing for empty, unreadable, negative and too large in that order.
 */
#include "state/forms/typed_amount.h"

#include "model/read_rules.h"

#include <cmath>

namespace TypedAmount {

std::optional<long long> wholeQuantity(std::string_view text) {
    if (const auto whole = ReadRules::trimmedWholeNumber(text))
        return whole;
    const auto real = ReadRules::decimalNumber(text);
    // Infinity passes the zero-fraction test but not the 9e15 bound, which also keeps the cast in
    // range; "5.0000" gives 5, "2.5" none.
    if (real && std::trunc(*real) == *real && std::fabs(*real) < 9e15)
        return static_cast<long long>(*real);
    return std::nullopt;
}

std::optional<std::string> problem(std::string_view text, Empty empty, Kind kind) {
    const bool quantity = kind == Kind::quantity;
    if (text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos) {
        if (empty == Empty::allowed)
            return std::nullopt;
        return quantity ? "Please enter a quantity" : "Please enter an amount";
    }
    const std::optional<double> value = ReadRules::decimalNumber(text);
    if (!value || (quantity && !wholeQuantity(text)))
        return quantity ? "Please enter a whole number, such as 3" : notANumber;
    if (*value < 0)
        return quantity ? "Quantity cannot be negative" : "Amount cannot be negative";
    // The ceiling itself is accepted: 1000000000 passes, 1000000001 is refused.
    if (*value > ceiling)
        return quantity ? "Quantity cannot be above 1,000,000,000" : "Amount cannot be above 1,000,000,000";
    return std::nullopt;
}

} // namespace TypedAmount
