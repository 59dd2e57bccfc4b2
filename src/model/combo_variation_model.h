#pragma once

#include "helpers/json.h"

// One component of a combo product. The server's entries carry no product id;
// the REST client puts it in before reading.
struct ComboVariationModel {
    long long variationId = 0;
    long long quantity = 0;
    long long unitId = 0;
    long long productId = 0;

    static ComboVariationModel fromJson(const Json& json);

    // Text parsed as a whole number (0 when it is not one), a real truncated
    // toward zero, an integer as is, absent 0; any other kind throws
    // JsonKindError.
    static long long _parseInt(const Json& value);
};
