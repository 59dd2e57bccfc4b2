#pragma once

#include "helpers/json.h"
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
    // throws.
    QCoro::Task<EscPosTicket> build(Json payload, std::string title);

    // The shop name's picture lines: a name with Arabic gives its runs of
    // other characters first, then its Arabic runs, each trimmed.
    static std::vector<std::string> nameLines(const std::string& name);
    // A quantity rounded to a whole number, halves away from zero.
    static std::string wholeQuantity(double quantity);
    // "Discount Added"'s figure: two decimals, then the shortest form ("5.0").
    static std::string discountText(double difference);

private:
    TicketLookups& m_lookups;
};
