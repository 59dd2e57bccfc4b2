#pragma once

#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <functional>

// What a finished checkout is handed to: the payload routine, which stores,
// prints and posts the sale and replaces the sales screen at its end. Its
// task never throws; whoever hands a map on may watch the task's end.
using CheckoutRoutine = std::function<QCoro::Task<void>(Json)>;

// The print question of a payment: true to print the customer copy.
using PrintQuestion = std::function<QCoro::Task<bool>()>;

namespace CheckoutRoutines {
// SellController::generatePayload, unless the map's totals are refused by
// the totals panel's rule: that refusal is then a shell message.
CheckoutRoutine payload();
} // namespace CheckoutRoutines
