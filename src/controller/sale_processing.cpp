/*
 * Hands the checkout, moved not copied, to CheckoutRun and returns its task.
 */
#include "controller/sale_processing.h"

#include "controller/checkout_run.h"

QCoro::Task<void> SaleProcessing::generatePayload(Json checkout) {
    return CheckoutRun::standard(std::move(checkout));
}
