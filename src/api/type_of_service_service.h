#pragma once

#include "model/type_of_service_model.h"

#include <QCoro/QCoroTask>

#include <vector>

// The types of service of the back office, in the server's order.
class TypeOfServiceService {
public:
    QCoro::Task<std::vector<TypeOfService>> fetchTypesOfService();
};
