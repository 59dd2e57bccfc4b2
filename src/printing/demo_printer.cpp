#include "printing/demo_printer.h"

#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "printing/customer_receipt.h"
#include "printing/escpos_encoder.h"
#include "printing/invoice_printing.h"
#include "printing/kitchen_ticket.h"
#include "printing/ticket_transport.h"

#include <stdexcept>

namespace {
DemoPrinter::InvoicePrinter& installed() {
    static DemoPrinter::InvoicePrinter printer;
    return printer;
}

DemoPrinter::TicketGenerator& kitchenGenerator() {
    static DemoPrinter::TicketGenerator generator;
    return generator;
}

DemoPrinter::TicketGenerator& customerGenerator() {
    static DemoPrinter::TicketGenerator generator;
    return generator;
}

QCoro::Task<void> defaultPrinter(Json payload, bool customer, bool modified, Json previous, std::string title,
                                 DrawerPulse pulse) {
    InvoicePrinting printing;
    co_await printing.print(std::move(payload), customer, modified, std::move(previous), std::move(title),
                            pulse);
}

QCoro::Task<QByteArray> kitchenLayout(Json data, bool modified, std::string title) {
    co_return EscPosEncoder().encode(KitchenTicket::build(data, modified, title));
}

QCoro::Task<QByteArray> customerLayout(Json data, std::string title, DrawerPulse pulse) {
    CustomerReceipt receipt;
    const EscPosTicket ticket = co_await receipt.build(std::move(data), std::move(title), pulse);
    co_return EscPosEncoder().encode(ticket);
}

void markFailed(TicketSendResult& result, std::string line) {
    Log::line(line);
    result.failures.push_back(std::move(line));
}
} // namespace

QCoro::Task<void> DemoPrinter::printInvoice(Json sellPayload, bool customer, bool modified,
                                            Json previousQuantities, std::string title, DrawerPulse pulse) {
    auto printer = installed();
    if (printer)
        co_await printer(std::move(sellPayload), customer, modified, std::move(previousQuantities),
                         std::move(title), pulse);
    else
        co_await defaultPrinter(std::move(sellPayload), customer, modified, std::move(previousQuantities),
                                std::move(title), pulse);
}

void DemoPrinter::setInvoicePrinter(InvoicePrinter printer) {
    installed() = std::move(printer);
}

QCoro::Task<TicketSendResult>
DemoPrinter::_sendInvoiceToPrinter(Json data, SavedPrinter printer, std::string kind, bool modified,
                                   std::string title, std::shared_ptr<UnreachablePrinters> unreachable,
                                   DrawerPulse pulse) {
    Log::line("THE PRINTER DATA INSIDE sENDINVOCE " + printer.toText());
    TicketBytes bytes;
    if (kind == "Kitchen")
        bytes = [data, modified, title]() { return _generateKitchenBytes(data, modified, title); };
    else
        bytes = [data, title, pulse]() { return _generateCustomerBytes(data, title, pulse); };

    TicketSendResult result;
    const std::optional<std::string> knownFailure = unreachable && printer.isNetwork()
                                                        ? unreachable->failure(printer.ip(), printer.port())
                                                        : std::nullopt;
    if (knownFailure) {
        markFailed(result, "Failed to connect to network printer: " + *knownFailure);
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
            markFailed(result, "Failed to send to network printer: " + sent.failure);
            co_return result;
        }
        if (unreachable)
            unreachable->remember(printer.ip(), printer.port(), sent.failure);
        markFailed(result, "Failed to connect to network printer: " + sent.failure);
    }

    const TransportResult sent = co_await TicketTransport::sendToInstalled(printer.name(), bytes);
    if (sent.sent)
        result.printed = true;
    else if (sent.reached)
        markFailed(result, "Failed to print to USB printer: " + printer.name() + " (" + sent.failure + ")");
    else
        markFailed(result, "Failed to connect to USB printer: " + printer.name());
    co_return result;
}

QCoro::Task<QByteArray> DemoPrinter::_generateKitchenBytes(Json data, bool modified, std::string title) {
    TicketGenerator generator = kitchenGenerator();
    if (!generator)
        generator = kitchenLayout;
    co_return co_await generator(std::move(data), modified, std::move(title));
}

QCoro::Task<QByteArray> DemoPrinter::_generateCustomerBytes(Json data, std::string title, DrawerPulse pulse) {
    if (TicketGenerator generator = customerGenerator())
        co_return co_await generator(std::move(data), false, std::move(title));
    co_return co_await customerLayout(std::move(data), std::move(title), pulse);
}

void DemoPrinter::setTicketGenerators(TicketGenerator kitchen, TicketGenerator customer) {
    kitchenGenerator() = std::move(kitchen);
    customerGenerator() = std::move(customer);
}
