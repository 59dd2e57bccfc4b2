#pragma once

#include "helpers/date_time.h"
#include "helpers/json.h"

#include <optional>
#include <string>

// A unit of measure, possibly derived from a base unit by a multiplier.
struct UnitModel {
    long long id = 0;
    long long businessId = 0;
    std::string actualName;
    std::string shortName;
    long long allowDecimal = 0; // kept as the server's integer
    std::optional<long long> baseUnitId;
    std::optional<double> baseUnitMultiplier;
    long long createdBy = 0;
    DateTime createdAt;
    DateTime updatedAt;
    std::optional<DateTime> deletedAt;

    static UnitModel fromJson(const Json& json);
    Json toJson() const;
};
