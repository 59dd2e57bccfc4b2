/*
 * Works on a cart line held as a JSON map, from adding a variation to pricing the line. An add
 * asks mergeTarget for a matching line, then calls mergeInto on it or appends a newLine. Totals
 * and the discount display go through the same tolerant readers, so a number and its text form
 * count alike. No state is kept here; changes are made in the map the caller passes.
 */
#include "sale/cart.h"

#include "model/read_rules.h"

namespace Cart {

namespace {

const Json* member(const Json& line, const char* key) {
    return ReadRules::presentIfObject(line, key);
}

std::optional<double> numberAt(const Json& line, const char* key) {
    const Json* value = member(line, key);
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    if (value->is_string())
        return ReadRules::decimalNumber(value->get<std::string>());
    return std::nullopt;
}

} // namespace

std::optional<size_t> mergeTarget(size_t lineCount, const std::function<const Json&(size_t)>& lineAt,
                                  long long variationId, std::string_view method, bool weighedPrice) {
    // A weighed item must not merge, since mergeInto keeps the old line's price and the label's
    // price would be lost.
    if (method == newLineMethod || weighedPrice)
        return std::nullopt;
    for (size_t i = 0; i < lineCount; ++i)
        if (variationIdOf(lineAt(i)) == variationId)
            return i;
    return std::nullopt;
}

Json newLine(long long variationId, std::optional<double> quantity, std::optional<double> price) {
    Json line = Json::object();
    line["variationId"] = variationId;
    line["price"] = price.value_or(0.0);
    line["quantity"] = quantity.value_or(1.0);
    return line;
}

void mergeInto(Json& line, std::optional<double> quantity) {
    // A line without a quantity already counts as 1, so adding without a quantity makes it 2.
    line["quantity"] = quantityOf(line) + quantity.value_or(1);
}

std::optional<long long> variationIdOf(const Json& line) {
    // Read as the payload routine reads it, so a reopened line holding the id
    // as text still merges.
    return ReadRules::wholeNumber(ReadRules::textForm(member(line, "variationId")));
}

double quantityOf(const Json& line) {
    return numberAt(line, "quantity").value_or(1);
}

std::optional<double> priceOf(const Json& line) {
    return numberAt(line, "price");
}

std::string discountTextOf(const Json& line) {
    const Json* value = member(line, "discount");
    return value ? ReadRules::textForm(value) : std::string();
}

std::string discountTypeOf(const Json& line) {
    const Json* value = member(line, "discount_type");
    return value ? ReadRules::textForm(value) : std::string("fixed");
}

double discountedUnitPrice(std::string_view discount, std::string_view discountType, double price) {
    if (discount.empty())
        return price;
    // Text that is no number counts as 0, so the price stays the same for both known types.
    const double value = ReadRules::decimalNumber(discount).value_or(0);
    double result = price;
    if (discountType == "fixed")
        result = price - value;
    else if (discountType == "percentage")
        result = price * (100 - value) / 100;
    else
        return price;
    // With a price of 10, "fixed" 12 gives -2 and so 0, while "percentage" 25 gives 10 * 75 / 100
    // = 7.5. A "fixed" -2 raises the price to 12.
    return result < 0 ? 0 : result;
}

bool showsDiscount(const Json& line) {
    const std::string text = discountTextOf(line);
    if (text.find_first_not_of(" \t\n\r\f\v") == std::string::npos)
        return false;
    // Unreadable text yields an empty optional, which compares unequal to 0.0, so such a line does
    // show a discount although the price rule takes off nothing.
    return ReadRules::decimalNumber(text) != 0.0;
}

double lineTotal(const Json& line) {
    return discountedUnitPrice(discountTextOf(line), discountTypeOf(line), priceOf(line).value_or(0)) *
           quantityOf(line);
}

double basePrice(std::string_view sellingPriceText) {
    return ReadRules::decimalNumber(sellingPriceText).value_or(0);
}

double priceFromField(std::string_view text, double shownPrice) {
    return ReadRules::decimalNumber(text).value_or(shownPrice);
}

std::optional<double> quantityFromField(std::string_view text) {
    const auto value = ReadRules::decimalNumber(text);
    if (value && *value > 0)
        return value;
    return std::nullopt;
}

size_t selectedUnit(const std::vector<UnitModel>& units, const Json& line,
                    std::optional<long long> productUnitId) {
    std::optional<long long> lineUnitId;
    if (const Json* unit = member(line, "unit"); unit && unit->is_object())
        if (const Json* id = member(*unit, "id"); id && id->is_number_integer())
            lineUnitId = id->get<long long>();
    // The order of this list is the priority. With units 3 and 7 listed, a line unit of 9 is not
    // found, so a product unit of 7 decides and the result is index 1.
    for (const std::optional<long long>& wanted : {lineUnitId, productUnitId}) {
        if (!wanted)
            continue;
        for (size_t i = 0; i < units.size(); ++i)
            if (units[i].id == *wanted)
                return i;
    }
    return 0;
}

void chooseUnit(Json& line, const UnitModel& unit, double basePrice) {
    line["unit"] = unit.toJson();
    // Starts from the base price, not the line's current one, so switching units never compounds:
    // base 2 with multiplier 12 gives 24, and going back to multiplier 1 gives 2 again. A typed
    // price is overwritten.
    line["price"] = basePrice * unit.baseUnitMultiplier.value_or(1);
}

} // namespace Cart
