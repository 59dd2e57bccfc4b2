#pragma once

#include "helpers/json.h"
#include "printing/drawer_pulse.h"
#include "printing/print_report.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <string>

// Prints one sale's tickets on the saved printers, as the checkout and the
// order screens ask (InvoicePrinting; a recording printer in tests), and
// reports every ticket that did not come out. `pulse` none leaves the drawer
// shut (a ticket printed again from the store).
class TicketPrinter {
public:
    // The kinds of a sale's tickets.
    enum class Ticket { kitchen, receipt };
    // Told before each ticket goes out which kind it is.
    using TicketStarts = std::function<void(Ticket ticket)>;

    virtual ~TicketPrinter() = default;
    virtual QCoro::Task<PrintReport> print(Json payload, bool customer, bool modified,
                                           Json previousQuantities, std::string title,
                                           DrawerPulse pulse = DrawerPulse::open) = 0;
    // The same, telling `starts` of each ticket; a printer that cannot tell
    // prints without it.
    virtual QCoro::Task<PrintReport> printTelling(Json payload, bool customer, bool modified,
                                                  Json previousQuantities, std::string title,
                                                  DrawerPulse pulse, TicketStarts starts) {
        (void)starts;
        return print(std::move(payload), customer, modified, std::move(previousQuantities), std::move(title),
                     pulse);
    }
};
