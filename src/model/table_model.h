/*
 * Holds one table record, which fromJson fills and toJson writes back under the same nine keys.
 */
#pragma once

#include "helpers/date_time.h"
#include "helpers/json.h"

#include <optional>
#include <string>

// A restaurant table of a business location.
struct TableModel {
    long long id = 0;
    long long businessId = 0;
    long long locationId = 0;
    std::string name;
    std::optional<std::string> description;
    long long createdBy = 0;
    std::optional<DateTime> deletedAt;
    // Empty when missing or not a date; the table is still accepted.
    std::optional<DateTime> createdAt;
    std::optional<DateTime> updatedAt;

    static TableModel fromJson(const Json& json);
    Json toJson() const;
};
