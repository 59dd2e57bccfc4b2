/*
 * Holds one expense category and its JSON conversions; only the name has a default.
 */
#pragma once

#include "helpers/json.h"

#include <optional>
#include <string>

struct ExpenseCategory {
    std::optional<long long> id;
    std::string name = "Unknown";
    std::optional<std::string> code;

    static ExpenseCategory fromJson(const Json& json);
    Json toJson() const;
};
