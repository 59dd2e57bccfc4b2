/*
 * Turns the ids in a sale's map into the names its tickets print. Each id is first read by the
 * rule for its field, then passed with the matching TicketLookups method to one shared helper,
 * which awaits the look-up and turns an exception into a log line and a printable text.
 */
#include "printing/ticket_names.h"

#include "helpers/log.h"
#include "model/read_rules.h"

#include <exception>

namespace {

// One name: empty without an id, the error text when the look-up throws.
QCoro::Task<std::string> nameOf(std::optional<long long> id,
                                QCoro::Task<std::string> (TicketLookups::*find)(long long),
                                TicketLookups* lookups, std::string failureLine, std::string failureName) {
    if (!id)
        co_return std::string();
    try {
        // Awaited inside the try, because a coroutine's exception surfaces at co_await; handing
        // the task on unawaited would let it pass the catch below.
        co_return co_await (lookups->*find)(*id);
    } catch (const std::exception& e) {
        Log::line(failureLine + e.what());
    }
    co_return failureName;
}

} // namespace

std::optional<long long> TicketNames::serviceOrWaiterId(const Json& value) {
    if (value.is_number_integer() || value.is_string())
        return ReadRules::wholeNumberOf(value);
    return std::nullopt;
}

std::optional<long long> TicketNames::tableId(const Json& value) {
    // The text "5" gives none here, while serviceOrWaiterId passes it on to be read.
    if (value.is_number_integer())
        return ReadRules::wholeNumberOf(value);
    return std::nullopt;
}

// `sells` is taken by value so the suspended coroutine owns it; `lookups` is only referenced and
// must outlive the task.
QCoro::Task<TicketNames> TicketNames::lookUp(Json sells, TicketLookups& lookups) {
    TicketNames names;
    names.service = co_await nameOf(serviceOrWaiterId(ReadRules::valueOrNull(sells, "types_of_service_id")),
                                    &TicketLookups::typeOfServiceName, &lookups,
                                    "❌ Error fetching type of service: ", "Error loading service");
    names.waiter = co_await nameOf(serviceOrWaiterId(ReadRules::valueOrNull(sells, "res_waiter_id")),
                                   &TicketLookups::waiterName, &lookups,
                                   "❌ Error fetching waiter: ", "Error loading waiter");
    names.table =
        co_await nameOf(tableId(ReadRules::valueOrNull(sells, "res_table_id")), &TicketLookups::tableName,
                        &lookups, "❌ Error fetching table: ", "Error loading table");
    co_return names;
}
