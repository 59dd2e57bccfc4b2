/*
 * Empties whole tables by name and counts stored sales over the shared connection. A deletion
 * passes the connection test and then a fixed list of table names before its SQL is built;
 * emptyTable wraps the resulting status map in a typed outcome. Deletions report failure in that
 * map, whereas countSales throws, so its callers need a handler.
 */
#include "database/mssql/mssql_service.h"

#include "helpers/log.h"
#include "helpers/outside_json.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace {
// The size must match the entries: a larger number would leave null pointers at the end, which
// isDeletableTable would then compare as text.
constexpr std::array<const char*, 19> deletableTables = {"warranties",
                                                         "brands",
                                                         "product_sell",
                                                         "payments",
                                                         "sells",
                                                         "BusinessLocations",
                                                         "contacts",
                                                         "expense_categories",
                                                         "LocationPriceGroup",
                                                         "PaymentMethods",
                                                         "products",
                                                         "product_locations",
                                                         "product_variations",
                                                         "combo_variations",
                                                         "tables",
                                                         "taxonomies",
                                                         "TypesOfService",
                                                         "units",
                                                         "waiters"};

Json notConnected() {
    return Json{{"status", "error"}, {"message", "❌ Not connected to the database."}};
}
} // namespace

bool MSSQLService::isDeletableTable(const std::string& table) {
    // Compares the text exactly, case included: "brands" is accepted, "Brands" is not.
    return std::any_of(deletableTables.begin(), deletableTables.end(),
                       [&](const char* name) { return table == name; });
}

// The connection is tested before the name, so an unknown table on a closed connection gives the
// not-connected message. A refused name is thrown inside the try and comes back as an error map
// like a failed statement.
QCoro::Task<Json> MSSQLService::deleteMSSQL(std::string table) {
    if (!m_connection.isConnected())
        co_return notConnected();
    try {
        // Only the fixed names reach the statement text.
        if (!isDeletableTable(table))
            throw std::runtime_error("Invalid table name: " + table);
        Log::line("📌 Deleting all rows from " + table + "...");
        // A table name cannot be bound to a "?" placeholder, so it is joined into the text; this
        // is why the list check must stay ahead of this line.
        co_await m_connection.statement("DELETE FROM [" + table + "]");
        Log::line("✅ Data Deleted Successfully from " + table);
        co_return Json{{"status", "success"}, {"message", "Data deleted successfully"}};
    } catch (const std::exception& e) {
        co_return Json{{"status", "error"},
                       {"message", std::string("❌ Error while deleting data: ") + e.what()}};
    }
}

QCoro::Task<TableDeletion> MSSQLService::emptyTable(std::string table) {
    Json status = co_await deleteMSSQL(std::move(table));
    // Read before the map is moved into the result. A map without a status counts as a failure.
    const bool success = status.value("status", "") == "success";
    co_return TableDeletion{success ? TableDeleteOutcome::deleted : TableDeleteOutcome::failed,
                            std::move(status)};
}

QCoro::Task<StoredSalesCount> MSSQLService::countSales() {
    // There is no status map to answer with here, so the message text from that map is thrown
    // instead.
    if (!m_connection.isConnected())
        throw std::runtime_error(notConnected()["message"].get<std::string>());
    const std::string answer = co_await m_connection.query(countSalesSql);
    // query answers "" when there are no rows, which is not valid JSON, so an empty array stands
    // in for it.
    co_return salesCountFrom(answer.empty() ? Json::array() : JsonUtil::parseOutside(answer));
}
