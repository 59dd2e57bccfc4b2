#pragma once

#include "helpers/json.h"

#include <string>

// A street within a zone, as the address lookup gives it.
struct Street {
    long long streetNumber = 0;
    std::string streetNameEn;
    std::string streetNameAr;

    // Throws JsonKindError when the number is missing or not a whole number,
    // or a name is present but not text (a missing name reads as "").
    static Street fromJson(const Json& json);
};
