#pragma once

#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <string>

// Invoice printing as the sale processing and the order screens call it.
class DemoPrinter {
public:
    // Prints the sale's tickets on the saved printers: kitchen tickets, and
    // customer receipts when `customer` is set. `modified` marks an edited
    // order whose kitchen tickets carry only what changed against
    // `previousQuantities` (variation id to quantity before the edit).
    static QCoro::Task<void> printInvoice(Json sellPayload, bool customer, bool modified, Json previousQuantities,
                                          std::string title);

    using InvoicePrinter = std::function<QCoro::Task<void>(Json, bool, bool, Json, std::string)>;
    // Installs the implementation behind printInvoice (the receipt layouts, or
    // a test's recorder); an empty function restores the default.
    static void setInvoicePrinter(InvoicePrinter printer);
};
