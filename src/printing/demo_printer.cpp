/*
 * Sends one ticket to one printer and reports how it went. The record's kind selects a layout,
 * which is wrapped in a callable that the transport uses to obtain the bytes. A network printer is
 * tried first; the installed printer of the same name is the fallback, but only if no connection
 * was made. Connection failures go into a shared memory so that later tickets can skip the
 * attempt. A whole sale is passed on to InvoicePrinting instead.
 */
#include "printing/demo_printer.h"

#include "helpers/log.h"
#include "printing/customer_receipt.h"
#include "printing/escpos_encoder.h"
#include "printing/invoice_printing.h"
#include "printing/kitchen_ticket.h"
#include "printing/ticket_transport.h"

#include <stdexcept>

namespace {
// The first reason is the one that tells: a network record's installed
// fallback usually fails only because no printer has its name.
void markFailed(TicketSendResult& result, std::string line, const std::string& reason) {
    Log::line(line);
    result.failures.push_back(std::move(line));
    if (result.reason.empty())
        result.reason = reason;
}

// Plain functions, not capturing lambdas: a coroutine's frame must not point
// into a closure that may be gone before it ends.
QCoro::Task<QByteArray> kitchenBytes(Json data, bool modified, std::string title, DrawerPulse) {
    // The pulse parameter exists only to match the layout signature; a kitchen ticket ignores it.
    co_return EscPosEncoder().encode(KitchenTicket::build(data, modified, title));
}

QCoro::Task<QByteArray> receiptBytes(TicketLookups* lookups, Json data, std::string title, DrawerPulse pulse) {
    // Lives in this coroutine's frame, since build refers to it until the await below completes.
    CustomerReceipt receipt(*lookups);
    const EscPosTicket ticket = co_await receipt.build(std::move(data), std::move(title), pulse);
    co_return EscPosEncoder().encode(ticket);
}
} // namespace

TicketLayouts TicketLayouts::standard(TicketLookups& lookups) {
    // The closure stores this pointer, so the lookups must outlive the returned layouts. The
    // closure is no coroutine itself: it passes everything on as arguments, which receiptBytes
    // keeps in its own frame.
    TicketLookups* source = &lookups;
    return TicketLayouts{&kitchenBytes, [source](Json data, bool, std::string title, DrawerPulse pulse) {
                             return receiptBytes(source, std::move(data), std::move(title), pulse);
                         }};
}

QCoro::Task<PrintReport> DemoPrinter::printInvoice(TicketLookups& lookups, Json sellPayload, bool customer,
                                                   bool modified, Json previousQuantities, std::string title,
                                                   DrawerPulse pulse) {
    // Awaited here rather than returning the inner task, which keeps this local object alive until
    // printing ends.
    InvoicePrinting printing(lookups);
    co_return co_await printing.print(std::move(sellPayload), customer, modified, std::move(previousQuantities),
                                      std::move(title), pulse);
}

QCoro::Task<TicketSendResult>
DemoPrinter::_sendInvoiceToPrinter(Json data, SavedPrinter printer, std::string kind, bool modified,
                                   std::string title, TicketLayouts layouts,
                                   std::shared_ptr<UnreachablePrinters> unreachable, DrawerPulse pulse) {
    Log::line("THE PRINTER DATA INSIDE sENDINVOCE " + printer.toText());
    // Any kind other than exactly "Kitchen" gets the customer layout.
    const TicketGenerator generator = kind == "Kitchen" ? layouts.kitchen : layouts.customer;
    // Data and title are copied on each call, not moved, because the fallback may need the ticket
    // again after a network attempt.
    const TicketBytes bytes = [generator, data, modified, title, pulse]() {
        return generator(data, modified, title, pulse);
    };

    TicketSendResult result;
    // The memory is optional and keyed by address and port; without it every network printer is
    // tried.
    const std::optional<std::string> knownFailure = unreachable && printer.isNetwork()
                                                        ? unreachable->failure(printer.ip(), printer.port())
                                                        : std::nullopt;
    if (knownFailure) {
        // Skips only the connection attempt; the installed printer below is still tried.
        markFailed(result, "Failed to connect to network printer: " + *knownFailure, *knownFailure);
    } else if (printer.isNetwork()) {
        const TransportResult sent =
            co_await TicketTransport::sendToNetwork(printer.ip(), printer.port(), bytes);
        if (sent.sent) {
            result.printed = true;
            co_return result;
        }
        if (sent.reached) {
            // The ticket may be partly out: printing it again elsewhere could
            // give it twice.
            markFailed(result, "Failed to send to network printer: " + sent.failure, sent.failure);
            co_return result;
        }
        // Only failed connections are remembered: a printer that was reached has already returned
        // above.
        if (unreachable)
            unreachable->remember(printer.ip(), printer.port(), sent.failure);
        markFailed(result, "Failed to connect to network printer: " + sent.failure, sent.failure);
    }

    // Reached directly for a printer that is not a network one, or after a failed connection. If
    // this succeeds after such a failure, printed is true while the result still holds the network
    // failure.
    const TransportResult sent = co_await TicketTransport::sendToInstalled(printer.name(), bytes);
    if (sent.sent)
        result.printed = true;
    else if (sent.reached)
        markFailed(result, "Failed to print to USB printer: " + printer.name() + " (" + sent.failure + ")",
                   sent.failure);
    else
        markFailed(result, "Failed to connect to USB printer: " + printer.name(),
                   sent.failure.empty() ? "no such installed printer" : sent.failure);
    co_return result;
}
