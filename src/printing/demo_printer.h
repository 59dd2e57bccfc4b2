#pragma once

#include "helpers/json.h"
#include "printing/saved_printer.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <functional>
#include <string>
#include <vector>

// What became of one ticket sent to one saved printer.
struct TicketSendResult {
    bool printed = false;
    // The console lines of the failures, in order.
    std::vector<std::string> failures;
};

// Invoice printing as the sale processing and the order screens call it.
class DemoPrinter {
public:
    // Prints the sale's tickets on the saved printers: kitchen tickets, and
    // customer receipts when `customer` is set. `modified` marks an edited
    // order whose kitchen tickets carry only what changed against
    // `previousQuantities` (variation id to quantity before the edit).
    static QCoro::Task<void> printInvoice(Json sellPayload, bool customer, bool modified,
                                          Json previousQuantities, std::string title);

    using InvoicePrinter = std::function<QCoro::Task<void>(Json, bool, bool, Json, std::string)>;
    // Installs the implementation behind printInvoice (the receipt layouts, or
    // a test's recorder); an empty function restores the default.
    static void setInvoicePrinter(InvoicePrinter printer);

    // Sends one ticket to one saved printer: `kind` "Kitchen" (exactly) prints
    // the kitchen ticket of `data`, any other kind the customer receipt. A
    // network record is tried over TCP first; a record that is not one, or
    // whose printer cannot be reached, goes to the installed printer of its
    // name. The bytes are made only once a printer was reached. Printer
    // failures are logged and returned, never thrown; an error raised while
    // making the bytes reaches the caller.
    static QCoro::Task<TicketSendResult> _sendInvoiceToPrinter(Json data, SavedPrinter printer,
                                                               std::string kind, bool modified,
                                                               std::string title);

    // The ticket layouts' bytes.
    static QCoro::Task<QByteArray> _generateKitchenBytes(Json data, bool modified, std::string title);
    static QCoro::Task<QByteArray> _generateCustomerBytes(Json data, std::string title);

    using TicketGenerator =
        std::function<QCoro::Task<QByteArray>(Json data, bool modified, std::string title)>;
    // Installs the layouts behind the two generators (the receipt code, or a
    // test's recorder); without one, generating that kind raises an error.
    static void setTicketGenerators(TicketGenerator kitchen, TicketGenerator customer);
};
