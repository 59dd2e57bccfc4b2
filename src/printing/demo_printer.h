#pragma once

#include "helpers/json.h"
#include "printing/arabic_text.h"
#include "printing/drawer_pulse.h"
#include "printing/print_report.h"
#include "printing/saved_printer.h"
#include "printing/ticket_lookups.h"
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
    // Why the ticket did not print (the last failure's own reason).
    std::string reason;
};

// Makes one kind of ticket's bytes.
// `pulse` matters to the customer receipt only.
using TicketGenerator =
    std::function<QCoro::Task<QByteArray>(Json data, bool modified, std::string title, DrawerPulse pulse)>;

// The layouts a ticket is made with: the kitchen ticket and the customer
// receipt.
struct TicketLayouts {
    TicketGenerator kitchen;
    TicketGenerator customer;

    // KitchenTicket, and CustomerReceipt on these look-ups.
    static TicketLayouts standard(TicketLookups& lookups);
};

// Invoice printing as the sale processing and the order screens call it.
class DemoPrinter {
public:
    // Prints the sale's tickets on the saved printers: kitchen tickets, and
    // customer receipts when `customer` is set. `modified` marks an edited
    // order whose kitchen tickets carry only what changed against
    // `previousQuantities` (variation id to quantity before the edit). The
    // names the tickets print come from `lookups`. Every ticket that did not
    // print is in the report; an error raised while making a ticket is thrown.
    // `pulse` none prints the receipts without opening the drawer.
    static QCoro::Task<PrintReport> printInvoice(TicketLookups& lookups, Json sellPayload, bool customer,
                                                 bool modified, Json previousQuantities, std::string title,
                                                 DrawerPulse pulse = DrawerPulse::open);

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
                          TicketLayouts layouts, std::shared_ptr<UnreachablePrinters> unreachable = nullptr,
                          DrawerPulse pulse = DrawerPulse::open);

    // A line of text drawn as a picture 600 pixels wide (see ArabicText).
    static std::optional<QImage> _arabicText(std::string_view text, int height, ArabicText::Align align,
                                             double nominalSize) {
        return ArabicText::render(text, height, align, nominalSize);
    }
    static bool containsArabic(std::string_view text) { return ArabicText::containsArabic(text); }
};
