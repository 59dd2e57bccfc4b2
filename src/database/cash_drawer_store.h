#pragma once

#include "database/sqlite_connection.h" // Rows
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// The history of cash-drawer openings as the cash-drawer controller uses it:
// CashDrawerSqlite answers in this shape itself; CashDrawerMSSQLStore turns
// CashDrawerMSSQL's JSON text into rows.
class CashDrawerStore {
public:
    virtual ~CashDrawerStore() = default;

    // Every row, in the store's own order.
    virtual QCoro::Task<Rows> getCashDrawers() = 0;
    // Stores one opening: a status map. The local store throws on failure,
    // the SQL Server store answers its error map.
    virtual QCoro::Task<Json> addCashDrawer(std::string openingDate, std::string openingTime,
                                            std::optional<std::string> reason, std::string username) = 0;
};
