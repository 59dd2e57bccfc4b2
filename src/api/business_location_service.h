#pragma once

#include "model/business_location_model.h"

#include <QCoro/QCoroTask>

#include <vector>

// The business locations of the back office, in the server's order.
class BusinessLocationService {
public:
    QCoro::Task<std::vector<BusinessLocation>> fetchBusinessLocations();
};
