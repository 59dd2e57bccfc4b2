#pragma once

#include "helpers/json.h"

#include <string>

// One line of the checkout's cart as the sale processing reads it: the cart
// is the array of the sale's line maps the checkout map carries (the sales
// screen's lines as written, or an order screen's stored ones); this is the
// payload's reading of one of them.
struct CartLine {
    long long variationId = 0;
    double quantity = 1;
    double price = 0;
    std::string description;
    double discount = 0;
    std::string discountType = "fixed";

    // Lenient where the cart is: the variation id and the discount are taken
    // from their text form (0 when it does not parse); quantity, price,
    // description and discount type must be of their kind when present.
    static CartLine fromJson(const Json& line);

    // The payload's rule: the price after the line's discount, never below 0
    // once a discount applies; a discount of 0 or less, or an unknown type,
    // leaves the price. The cart panel prices lines by Cart::discountedUnitPrice.
    double discountedPrice() const;
};
