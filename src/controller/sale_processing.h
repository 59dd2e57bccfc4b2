#pragma once

#include "helpers/json.h"

#include <QCoro/QCoroTask>

// Turns a finished checkout into a stored, printed and posted sale, then
// opens a fresh sales screen. Started without being awaited by the payment
// dialogs: every run owns its checkout map, its controllers and its payload,
// so nothing it needs belongs to the screen that started it. What goes wrong
// is written to the console and shown to the cashier on the root message bar.
class SaleProcessing {
public:
    // The whole run; never throws.
    static QCoro::Task<void> generatePayload(Json checkout);

    // Posts the payload (a create for a new sale, or for an edited sale the
    // server has not seen; a replace otherwise) and marks the sale
    // synchronised by its invoice number when the server accepts it. Never
    // throws.
    static QCoro::Task<void> handleSellProcess(Json payload, Json checkout);

private:
    static QCoro::Task<void> run(Json checkout);
};
