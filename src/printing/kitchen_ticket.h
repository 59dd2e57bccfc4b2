#pragma once

#include "helpers/json.h"
#include "printing/escpos_ticket.h"

#include <string>

// The kitchen's ticket of one sale: English plain text, one row per item with
// its quantity; for an edited order only what changed.
class KitchenTicket {
public:
    // `map` is a kitchen ticket map (invoice_no, type_of_service, waiter_name,
    // table_name, kitchen_print_data); the time printed is now.
    static EscPosTicket build(const Json& map, bool modified, const std::string& title);

    // A whole quantity without decimals, any other with two.
    static std::string quantityText(double quantity);
};
