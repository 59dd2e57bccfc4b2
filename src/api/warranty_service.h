#pragma once

#include "model/warranty_model.h"

#include <QCoro/QCoroTask>

#include <vector>

// The warranties of the back office, in the server's order.
class WarrantyService {
public:
    QCoro::Task<std::vector<WarrantyModel>> fetchWarranties();
};
