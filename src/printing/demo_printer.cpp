#include "printing/demo_printer.h"

#include "helpers/settings.h"
#include "helpers/settings_keys.h"

namespace {
DemoPrinter::InvoicePrinter& installed() {
    static DemoPrinter::InvoicePrinter printer;
    return printer;
}

// Until the ticket layouts are installed there is nothing to print with; with
// no saved printers nothing is printed either.
QCoro::Task<void> defaultPrinter(Json, bool, bool, Json, std::string) {
    (void)Settings::instance().getStringList(SettingsKeys::savedPrinters);
    co_return;
}
} // namespace

QCoro::Task<void> DemoPrinter::printInvoice(Json sellPayload, bool customer, bool modified,
                                            Json previousQuantities, std::string title) {
    auto printer = installed();
    if (printer)
        co_await printer(std::move(sellPayload), customer, modified, std::move(previousQuantities),
                         std::move(title));
    else
        co_await defaultPrinter(std::move(sellPayload), customer, modified, std::move(previousQuantities),
                                std::move(title));
}

void DemoPrinter::setInvoicePrinter(InvoicePrinter printer) { installed() = std::move(printer); }
