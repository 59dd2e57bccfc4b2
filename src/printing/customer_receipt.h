#pragma once

#include "helpers/json.h"
#include "printing/drawer_pulse.h"
#include "printing/escpos_ticket.h"
#include "printing/ticket_lookups.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

// The customer's receipt of one sale: English and Arabic side by side, the
// lines holding Arabic (and the shop name) drawn as pictures, the item table
// as text; it ends with the drawer pulse and the cut.
class CustomerReceipt {
public:
    explicit CustomerReceipt(TicketLookups& lookups) : m_lookups(lookups) {}

    // `payload` holds the sale under "sells". A value of the wrong kind
    // (an amount that is no number, an Arabic name that is no base64 text)
    // throws. `pulse` none leaves the drawer shut (a ticket printed again).
    QCoro::Task<EscPosTicket> build(Json payload, std::string title, DrawerPulse pulse = DrawerPulse::open);

    // A body line: the text drawn left-aligned into a picture 30 high, as
    // every line that holds Arabic; left out when nothing can be drawn.
    static void bodyLine(EscPosTicket& ticket, const std::string& text);
    // The shop name's picture lines: a name with Arabic gives its runs of
    // other characters first, then its Arabic runs, each trimmed.
    static std::vector<std::string> nameLines(const std::string& name);
    // A quantity as the Qty cell and "Total Qty" print it: a whole one as
    // such ("2"), else up to three decimals, a tie away from zero, without
    // trailing zeros ("3.625", "0.5").
    static std::string quantityText(double quantity);
    // "Discount Added"'s figure: two decimals, then the shortest form ("5.0").
    static std::string discountText(double difference);

private:
    TicketLookups& m_lookups;
};
