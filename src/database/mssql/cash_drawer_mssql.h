#pragma once

#include "database/mssql/mssql_connection.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// The history of cash-drawer openings (cash_drawer_history) in the SQL Server database.
class CashDrawerMSSQL {
public:
    explicit CashDrawerMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    // Every row as JSON text; "" when none, not connected or on an error.
    QCoro::Task<std::string> getCashDrawers();
    // The arguments of the local twin. Stores one opening (no reason is stored as the empty text) with
    // created_at from the database's clock. A status map; never throws.
    QCoro::Task<Json> insertCashDrawer(std::string openingDate, std::string openingTime,
                                       std::optional<std::string> reason, std::string username);

private:
    MSSQLConnection& m_connection;
};
