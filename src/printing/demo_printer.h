#pragma once

#include "helpers/json.h"
#include "printing/arabic_text.h"
#include "printing/drawer_pulse.h"
#include "printing/saved_printer.h"
#include "printing/unreachable_printers.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
    // `pulse` none prints the receipts without opening the drawer.
    static QCoro::Task<void> printInvoice(Json sellPayload, bool customer, bool modified,
                                          Json previousQuantities, std::string title,
                                          DrawerPulse pulse = DrawerPulse::open);

    using InvoicePrinter = std::function<QCoro::Task<void>(Json, bool, bool, Json, std::string, DrawerPulse)>;
    // Installs the implementation behind printInvoice (a test's recorder); an
    // empty function restores the default, InvoicePrinting on the stores.
    static void setInvoicePrinter(InvoicePrinter printer);

    // Sends one ticket to one saved printer: `kind` "Kitchen" (exactly) prints
    // the kitchen ticket of `data`, any other kind the customer receipt. A
    // network record is tried over TCP first; a record that is not one, or
    // whose printer cannot be reached, goes to the installed printer of its
    // name. The bytes are made only once a printer was reached. Printer
    // failures are logged and returned, never thrown; an error raised while
    // making the bytes reaches the caller. With `unreachable`, a network
    // printer it names fails at once, and one that cannot be connected to
    // is added to it.
    static QCoro::Task<TicketSendResult>
    _sendInvoiceToPrinter(Json data, SavedPrinter printer, std::string kind, bool modified, std::string title,
                          std::shared_ptr<UnreachablePrinters> unreachable = nullptr,
                          DrawerPulse pulse = DrawerPulse::open);

    // The ticket layouts' bytes.
    static QCoro::Task<QByteArray> _generateKitchenBytes(Json data, bool modified, std::string title);
    static QCoro::Task<QByteArray> _generateCustomerBytes(Json data, std::string title,
                                                          DrawerPulse pulse = DrawerPulse::open);

    using TicketGenerator =
        std::function<QCoro::Task<QByteArray>(Json data, bool modified, std::string title)>;
    // Installs the layouts behind the two generators (a test's recorder); an
    // empty function restores that kind's layout (KitchenTicket,
    // CustomerReceipt on the stores).
    static void setTicketGenerators(TicketGenerator kitchen, TicketGenerator customer);

    // A line of text drawn as a picture 600 pixels wide (see ArabicText).
    static std::optional<QImage> _arabicText(std::string_view text, int height, ArabicText::Align align,
                                             double nominalSize) {
        return ArabicText::render(text, height, align, nominalSize);
    }
    static bool containsArabic(std::string_view text) { return ArabicText::containsArabic(text); }
};
