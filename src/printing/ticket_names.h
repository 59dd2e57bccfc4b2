#pragma once

#include "helpers/json.h"
#include "printing/ticket_lookups.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// The type of service, waiter and table a sale names, as its tickets print
// them: empty when the sale names none or the store has none, an "Error
// loading ..." text when the look-up failed.
struct TicketNames {
    std::string service;
    std::string waiter;
    std::string table;

    // `sells` is the map under the payload's "sells".
    static QCoro::Task<TicketNames> lookUp(Json sells, TicketLookups& lookups);

    // Type of service and waiter: an integer, or a text holding one.
    static std::optional<long long> serviceOrWaiterId(const Json& value);
    // Table: an integer only.
    static std::optional<long long> tableId(const Json& value);
};
