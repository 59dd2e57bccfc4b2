#pragma once

#include "model/waiter_model.h"

#include <QCoro/QCoroTask>

#include <vector>

// The service staff of the back office, in the server's order.
class WaiterService {
public:
    QCoro::Task<std::vector<WaiterModel>> fetchWaiters();
};
