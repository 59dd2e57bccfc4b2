/*
 * Lists and stores drawer openings through the ReferenceMSSQL overloads that take the table, its
 * title and the texts from the caller. kTexts serves both directions.
 */
#include "database/mssql/cash_drawer_mssql.h"

#include "database/mssql/reference_mssql.h"

namespace {
const MssqlKindTexts kTexts{"❌ Error fetching cash drawer history: ", "✅ Record Inserted Successfully",
                            "Record inserted successfully", "❌ Error while inserting record: "};
}

// Because no filter is passed, the Waiter kind in the table description has no effect on this
// read.
QCoro::Task<std::string> CashDrawerMSSQL::getCashDrawers() {
    // A read without a filter looks only at the table name.
    ReferenceTableInfo table{ReferenceKind::Waiter, "cash_drawer_history", "cash drawer history", {}};
    return ReferenceMSSQL::read(m_connection, std::move(table), {}, kTexts, std::nullopt);
}

QCoro::Task<Json> CashDrawerMSSQL::insertCashDrawer(std::string openingDate, std::string openingTime,
                                                    std::optional<std::string> reason, std::string username) {
    // A missing reason and an empty one are stored alike. created_at is the one cell without a
    // value, which leaves it to the database's clock.
    std::vector<MssqlCell> cells{{"username", Json(username)},
                                 {"reason", Json(reason.value_or(""))},
                                 {"opening_date", Json(openingDate)},
                                 {"opening_time", Json(openingTime)},
                                 {"created_at", std::nullopt}};
    return ReferenceMSSQL::insert(m_connection, "cash_drawer_history", "cash drawer history", kTexts,
                                  std::move(cells));
}
