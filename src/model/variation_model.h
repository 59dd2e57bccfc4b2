#pragma once

#include "helpers/json.h"

#include <string>

// A sellable variation of a product. Prices and dates are kept as text: the
// server sends prices as decimal text, and a stored row's numbers are turned
// into their text form. Aggregate-initialised with every field in order.
struct VariationModel {
    long long productId = 0;
    std::string templateName;
    long long variationId = 0;
    std::string variationName;
    std::string subSku;
    std::string dppIncTax;
    std::string spIncTax;
    std::string createdAt;
    std::string updatedAt;

    // One element of a template's "variations" list, with the template's name.
    static VariationModel fromJson(const Json& json, const std::string& templateName);
    // A stored product_variations row; an absent price reads as "null".
    static VariationModel fromJsonForLocal(const Json& row);
};
