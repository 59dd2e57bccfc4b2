#pragma once

#include "model/building_model.h"
#include "model/street_model.h"
#include "model/zone_model.h"

#include <optional>

// The zone, street and building chosen for a delivery, kept by the totals
// panel across openings of the customer-info dialog. A level only exists
// below the one above it: choosing or clearing a level clears those below.
struct AddressSelection {
    std::optional<Zone> zone;
    std::optional<Street> street;
    std::optional<Building> building;

    void chooseZone(Zone chosen);
    void chooseStreet(Street chosen);
    void chooseBuilding(Building chosen);
    void clearZone();
    void clearStreet();
    void clearBuilding();
};
