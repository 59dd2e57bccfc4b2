#pragma once

#include "printing/ticket_lookups.h"
#include "printing/ticket_printer.h"

// What the tickets look up, through the data controllers on the store that
// selectedServer names, one controller per call.
class StoreTicketLookups : public TicketLookups {
public:
    // One for the process: it holds nothing.
    static TicketLookups& shared();
    // The saved printers, with the names the tickets print looked up here;
    // one for the process.
    static TicketPrinter& printer();

    QCoro::Task<std::string> typeOfServiceName(long long id) override;
    QCoro::Task<std::string> waiterName(long long id) override;
    QCoro::Task<std::string> tableName(long long id) override;
    QCoro::Task<std::string> contactFirstName(long long id) override;
    QCoro::Task<std::optional<BusinessLocation>> businessLocation(long long id) override;
    QCoro::Task<std::optional<ProductWithVariation>> productAndVariation(long long variationId) override;
};
