#pragma once

#include "helpers/json.h"

#include <optional>
#include <string>

// A warranty with its duration. Read only: nothing writes it back as JSON.
struct WarrantyModel {
    long long id = 0;
    long long businessId = 0;
    std::string name;
    std::optional<std::string> description;
    long long duration = 0;
    std::string durationType;
    std::string durationDisplay;

    static WarrantyModel fromJson(const Json& json);
};
