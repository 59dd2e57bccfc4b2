#pragma once

#include "sale/weight_code.h"

#include <optional>
#include <string>
#include <string_view>

// One add of a variation to the sale, as the product pane makes it from a tap
// or a code (merged or appended by Cart::mergeTarget's rule).
struct ProductAdd {
    long long variationId = 0;
    std::optional<double> quantity; // none: 1, or 1 more on a merged line
    std::optional<double> price;    // none: the variation's own price
    bool weighedPrice = false;      // a weighing-scale code read as a price

    // A weighing-scale code under the setting weightScale: the value is the
    // quantity at the variation's price, or the price of one item on a line
    // of its own.
    static ProductAdd fromWeightCode(long long variationId, const WeightCode& code,
                                     const std::optional<std::string>& weightScale);

    // A search with exactly one hit: one item at the variation's price,
    // whatever the weighing mode (the scale's value is not in the search).
    static ProductAdd fromSingleHit(long long variationId);

    // The price the line gets: the given one, else the variation's selling
    // price text read as a number (0 when the text is empty). None when that
    // text is no number: such a variation is not added.
    static std::optional<double> linePrice(std::optional<double> given, std::string_view sellingPriceText);
};
