#pragma once

#include "model/unit_model.h"

#include <QCoro/QCoroTask>

#include <vector>

// The units of the back office, in the server's order.
class UnitService {
public:
    QCoro::Task<std::vector<UnitModel>> fetchUnits();
};
