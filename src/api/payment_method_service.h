#pragma once

#include "model/payment_method_model.h"

#include <QCoro/QCoroTask>

#include <vector>

// The payment methods of every business location, taken from the
// business-location list (the back office has no list of its own for them);
// each method carries its location's id.
class PaymentMethodService {
public:
    QCoro::Task<std::vector<PaymentMethod>> fetchPaymentMethods();
};
