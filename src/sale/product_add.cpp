/*
 * Builds the add of one variation from a weight code or a single search hit, and settles the price
 * of its line. A weight code's value fills either the quantity or the price; the other stays unset
 * so that its default applies.
 */
#include "sale/product_add.h"

#include "model/read_rules.h"

ProductAdd ProductAdd::fromWeightCode(long long variationId, const WeightCode& code,
                                      const std::optional<std::string>& weightScale) {
    ProductAdd add;
    add.variationId = variationId;
    if (WeightCode::weighsQuantity(weightScale)) {
        add.quantity = code.value;
    } else {
        add.price = code.value;
        add.weighedPrice = true;
    }
    return add;
}

ProductAdd ProductAdd::fromSingleHit(long long variationId) {
    ProductAdd add;
    add.variationId = variationId;
    add.quantity = 1.0;
    return add;
}

std::optional<double> ProductAdd::linePrice(std::optional<double> given, std::string_view sellingPriceText) {
    if (given)
        return given;
    // Tested before parsing, so that an empty text means 0 and is not mistaken for an unreadable
    // one.
    if (sellingPriceText.empty())
        return 0.0;
    return ReadRules::decimalNumber(sellingPriceText);
}
