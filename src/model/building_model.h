#pragma once

#include "helpers/json.h"

// A building within a street, with its position, as the address lookup gives it.
struct Building {
    long long buildingNumber = 0;
    double latitude = 0;
    double longitude = 0;

    // Throws JsonKindError when a value is missing or not a number.
    static Building fromJson(const Json& json);
};
