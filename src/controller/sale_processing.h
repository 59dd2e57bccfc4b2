#pragma once

#include "helpers/json.h"

#include <QCoro/QCoroTask>

// The sale processing by its old name: a finished checkout becomes a stored,
// printed and posted sale, then a fresh sales screen (CheckoutRun on the
// standard ports).
class SaleProcessing {
public:
    // The whole run; never throws.
    static QCoro::Task<void> generatePayload(Json checkout);
};
