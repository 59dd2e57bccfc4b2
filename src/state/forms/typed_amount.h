#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the back-office forms accept in a field that holds an amount or a
// quantity. Text that is not a plain number (a comma, other digits, "nan"),
// a negative value or one above the ceiling is refused at the field, so a
// slip of the keyboard never reaches the server as 0 or as a 300-digit price.
namespace TypedAmount {

// No till posts an expense, price or stock figure above this; beyond it a
// typed value is taken for a slip.
inline constexpr double ceiling = 1'000'000'000.0;

// What an amount field says of text that is not a plain number.
inline constexpr const char* notANumber = "Please enter a number, such as 12.50";

enum class Kind { amount, quantity };
enum class Empty { refused, allowed };

// Why the typed text cannot be sent; none when it can. A quantity is a
// whole number (a zero fraction, as the server writes it, counts as whole).
std::optional<std::string> problem(std::string_view text, Empty empty = Empty::refused,
                                   Kind kind = Kind::amount);

// A quantity's text as a whole number, also one written with a zero
// fraction ("5.0000", as the server writes stock); none for anything else.
std::optional<long long> wholeQuantity(std::string_view text);

} // namespace TypedAmount
