/*
 * Carries a brand between JSON and typed fields; a missing description or deletion date is an
 * empty optional, distinct from an empty text.
 */
#pragma once

#include "helpers/date_time.h"
#include "helpers/json.h"

#include <optional>
#include <string>

struct BrandModel {
    long long id = 0;
    long long businessId = 0;
    std::string name;
    std::optional<std::string> description;
    long long createdBy = 0;
    DateTime createdAt;
    DateTime updatedAt;
    std::optional<DateTime> deletedAt;

    static BrandModel fromJson(const Json& json);
    Json toJson() const;
};
