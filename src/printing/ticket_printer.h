#pragma once

#include "helpers/json.h"
#include "printing/drawer_pulse.h"
#include "printing/print_report.h"

#include <QCoro/QCoroTask>

#include <string>

// Prints one sale's tickets on the saved printers, as the checkout and the
// order screens ask (InvoicePrinting; a recording printer in tests), and
// reports every ticket that did not come out. `pulse` none leaves the drawer
// shut (a ticket printed again from the store).
class TicketPrinter {
public:
    virtual ~TicketPrinter() = default;
    virtual QCoro::Task<PrintReport> print(Json payload, bool customer, bool modified,
                                           Json previousQuantities, std::string title,
                                           DrawerPulse pulse = DrawerPulse::open) = 0;
};
