#pragma once

#include "helpers/json.h"

#include <optional>
#include <string>

// A payment method offered at a business location, with the payment account
// it books to. Missing keys get defaults, so a stand-by method can be built
// where a looked-up one is missing.
struct PaymentMethod {
    std::optional<long long> id;
    long long businessLocationId = 0;
    std::string name = "Unknown";
    std::string label = "Unknown";
    long long accountId = 0;

    static PaymentMethod fromJson(const Json& json);
    Json toJson() const;
};
