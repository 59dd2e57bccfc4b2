#pragma once

#include "helpers/json.h"

#include <string>

// A zone of a Qatari address, as the address lookup gives it.
struct Zone {
    long long zoneNumber = 0;
    std::string zoneNameEn;
    std::string zoneNameAr;

    // Throws JsonKindError when the number is missing or not a whole number,
    // or a name is present but not text (a missing name reads as "").
    static Zone fromJson(const Json& json);
};
