/*
 * Ties the generic reference controller to the payment method kind.
 */
#include "controller/payment_method_controller.h"

#include "controller/reference_kinds.h"

PaymentMethodController::PaymentMethodController() : ReferenceController(ReferenceKinds::paymentMethods) {}
