#include "state/home_widget/sale/checkout_routine.h"

#include "controller/sell_controller.h"

CheckoutRoutine CheckoutRoutines::payload() {
    return [](Json checkout) { return SellController::generatePayload(std::move(checkout)); };
}
