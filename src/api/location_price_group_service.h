#pragma once

#include "model/location_price_group_model.h"

#include <QCoro/QCoroTask>

#include <vector>

// The prices of each type of service per business location, taken from the
// types-of-service list in the order the server gives its members. Prices
// that are not a positive whole number are left out.
class LocationPriceGroupService {
public:
    QCoro::Task<std::vector<LocationPriceGroup>> fetchLocationPriceGroups();
};
