#pragma once

#include "helpers/date_time.h"
#include "helpers/json.h"

#include <optional>
#include <string>

// The kind of service of a sale (dine-in, delivery, ...), with its packing charge.
struct TypeOfService {
    std::optional<long long> id;
    std::string name;
    std::optional<std::string> description;
    long long businessId = 0;
    double packingCharge = 0.0;
    std::string packingChargeType;
    bool enableCustomFields = false;
    DateTime createdAt;
    DateTime updatedAt;

    static TypeOfService fromJson(const Json& json);
    // packing_charge is written as text ("2.5", "0.0").
    Json toJson() const;
};
