#pragma once

#include "database/mssql/mssql_connection.h"
#include "helpers/json.h"
#include "model/table_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// Restaurant tables in the SQL Server database.
class TableMSSQL {
public:
    explicit TableMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    // Every table, or the one with that id. JSON text; "" when none, not connected or on an error.
    QCoro::Task<std::string> getTables(std::optional<long long> tableId = std::nullopt);
    // A status map; never throws. No description is stored as the empty text.
    QCoro::Task<Json> insertTable(TableModel table);

private:
    MSSQLConnection& m_connection;
};
