#pragma once

#include "helpers/json.h"
#include "model/unit_model.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The cart panel's rules for one line of the sale, over the line's map (what
// SaleLine keeps and the checkout carries). A line the screen adds holds
// exactly "variationId" (integer), "price" and "quantity" (reals); the cart
// panel adds "description", "discount" (text as typed, or a real on a reopened
// sale), "discount_type" and "unit". The payload reads a line through CartLine.
namespace Cart {

// The addition method that always appends; any other text merges.
inline constexpr const char* newLineMethod = "new";

// Adding a variation. With the method "new" a line is appended. With any
// other method the first line of the same variation gets the quantity (1 when
// none is given) added to its own and keeps its price and other keys, so a
// price the cashier typed or a unit chose survives; a line is appended only
// when there is none. `weighedPrice` marks a weighing-scale code read as a
// price: such an add always gets its own line, so every weighed item is billed
// at the price printed on its label.
// mergeTarget gives the index of the line an add merges into (none: the add
// appends newLine), given the line count and each line's map by index.
std::optional<size_t> mergeTarget(size_t lineCount, const std::function<const Json&(size_t)>& lineAt,
                                  long long variationId, std::string_view method, bool weighedPrice);
Json newLine(long long variationId, std::optional<double> quantity, std::optional<double> price);
void mergeInto(Json& line, std::optional<double> quantity);

// A line's values as the cart panel reads them: a number is taken as it is,
// a text through ReadRules::decimalNumber, anything else (or no number) as
// absent.
std::optional<long long> variationIdOf(const Json& line); // an integer or its text
double quantityOf(const Json& line);             // absent: 1
std::optional<double> priceOf(const Json& line); // absent: none (the variation's price applies)
std::string discountTextOf(const Json& line);    // the text form; absent: ""
std::string discountTypeOf(const Json& line);    // absent: "fixed"

// The panel's price rule: an empty discount leaves the price; otherwise the
// discount text is read as a number (0 when none); "fixed" subtracts it,
// "percentage" takes that share off, both never below 0; any other type
// leaves the price. A negative discount is applied as it stands.
double discountedUnitPrice(std::string_view discount, std::string_view discountType, double price);

// Whether a line shows its struck-through price: a discount text that,
// trimmed, is not empty and does not read as the number 0.
bool showsDiscount(const Json& line);

// One line's total: the discounted price (absent price 0) times the quantity,
// in double precision, unrounded.
double lineTotal(const Json& line);

// A line's base price: the variation's selling price text read as a number,
// 0 when it is none.
double basePrice(std::string_view sellingPriceText);

// Price entered in the price field: the text read as a number, else the
// price shown before. Quantity entered in the quantity field: only a number
// above 0 counts.
double priceFromField(std::string_view text, double shownPrice);
std::optional<double> quantityFromField(std::string_view text);

// Index of the unit a line shows in the unit list (which must not be empty):
// the line's own unit when listed, else the product's unit, else the first.
size_t selectedUnit(const std::vector<UnitModel>& units, const Json& line,
                    std::optional<long long> productUnitId);

// Choosing a unit: the line keeps the unit's record and its price becomes
// the base price times the unit's multiplier (1 when absent), unrounded.
void chooseUnit(Json& line, const UnitModel& unit, double basePrice);

} // namespace Cart
