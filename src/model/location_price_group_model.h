#pragma once

#include "helpers/json.h"

// The price of a type of service at a business location.
struct LocationPriceGroup {
    long long serviceId = 0;
    long long locationId = 0;
    long long price = 0;

    static LocationPriceGroup fromJson(const Json& json);
    // price is written as its decimal text ("25").
    Json toJson() const;
};
