#pragma once

#include "helpers/json.h"

// The link of a product to a business location.
struct ProductLocationModel {
    long long productId = 0;
    long long locationId = 0;

    // One of the server's "product_locations" entries: a business-location
    // object (its "id" is the location) into which the REST client has put
    // "product_id". Never throws.
    static ProductLocationModel fromJson(const Json& json);
    // "product_id" and "location_id".
    Json toJson() const;

    // Text parsed as a whole number (0 when it is not one), an integer as is,
    // anything else 0.
    static long long _parseInt(const Json& value);
};
