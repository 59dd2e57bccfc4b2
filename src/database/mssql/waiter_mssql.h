#pragma once

#include "database/mssql/mssql_connection.h"
#include "helpers/json.h"
#include "model/waiter_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// Service staff in the SQL Server database.
class WaiterMSSQL {
public:
    explicit WaiterMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    // Every waiter, or the one with that id. Rows are never written to the console. JSON text; "" when none,
    // not connected or on an error.
    QCoro::Task<std::string> getWaiters(std::optional<long long> waiterId = std::nullopt);
    // A status map; never throws. The staff PIN is not kept.
    QCoro::Task<Json> insertWaiter(WaiterModel waiter);

private:
    MSSQLConnection& m_connection;
};
