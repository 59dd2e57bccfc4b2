#pragma once

#include "helpers/json.h"
#include "printing/demo_printer.h"
#include "printing/print_report.h"
#include "printing/saved_printer.h"
#include "printing/ticket_printer.h"
#include "printing/ticket_lookups.h"
#include "printing/unreachable_printers.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One sale's tickets on the saved printers: a kitchen ticket for each kitchen
// that has items, dealt out over the active kitchen printers, then the
// customer receipt on each active customer printer. Every ticket is awaited
// before the next; a ticket that cannot be made ends the run with its error,
// one that does not print is reported and the run goes on.
class InvoicePrinting : public TicketPrinter {
public:
    using Sender = std::function<QCoro::Task<TicketSendResult>(
        Json data, SavedPrinter printer, std::string kind, bool modified, std::string title,
        std::shared_ptr<UnreachablePrinters> unreachable, DrawerPulse pulse)>;

    // Without a sender, DemoPrinter::_sendInvoiceToPrinter with the standard
    // layouts on `lookups`.
    explicit InvoicePrinting(TicketLookups& lookups, Sender sender = {});

    // The arguments of DemoPrinter::printInvoice.
    QCoro::Task<PrintReport> print(Json payload, bool customer, bool modified, Json previousQuantities,
                                   std::string title, DrawerPulse pulse = DrawerPulse::open) override;
    QCoro::Task<PrintReport> printTelling(Json payload, bool customer, bool modified, Json previousQuantities,
                                          std::string title, DrawerPulse pulse, TicketStarts starts) override;

    // Variation id to quantity before the edit, in the map's order: keys and
    // values read from their text forms (0 when they do not read); anything
    // that is no map gives none.
    static std::vector<std::pair<long long, double>> previousQuantities(const Json& value);

    // The kitchen lines of the sale's product lines, then (for an edit) the
    // removed ones. An edit is compared per variation, as the stores keep it.
    QCoro::Task<std::vector<Json>> kitchenLines(std::vector<Json> products, bool modified,
                                                std::vector<std::pair<long long, double>> previous,
                                                Json invoiceNo);

private:
    TicketLookups& m_lookups;
    Sender m_sender;
};
