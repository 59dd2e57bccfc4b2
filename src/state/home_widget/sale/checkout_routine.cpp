#include "state/home_widget/sale/checkout_routine.h"

#include "controller/sell_controller.h"
#include "helpers/log.h"
#include "sale/checkout_map.h"
#include "shell/shell_events.h"

CheckoutRoutine CheckoutRoutines::payload() {
    return [](Json checkout) -> QCoro::Task<void> {
        // Whoever handed the map on: a sale the totals panel refuses is
        // neither stored, printed nor posted.
        if (const std::optional<std::string> refused = CheckoutMap::refusal(checkout)) {
            Log::line("❌ Checkout refused: " + *refused);
            ShellEvents::installed().showMessage(*refused, MessageKind::error);
            co_return;
        }
        co_await SellController::generatePayload(std::move(checkout));
    };
}
