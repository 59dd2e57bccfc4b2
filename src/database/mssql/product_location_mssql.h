#pragma once

#include "database/mssql/mssql_connection.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <string>

// Which products each location sells, in the SQL Server database. Never throws.
class ProductLocationMSSQL {
public:
    explicit ProductLocationMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    // Every row (no limit) as JSON text; "" when none, not connected or on an error.
    QCoro::Task<std::string> getProductLocations();
    // Stored under the link id of the two ids. A status map; a link id that
    // cannot be formed or exists already gives the error map.
    QCoro::Task<Json> insertProductLocation(long long productId, long long locationId);

private:
    MSSQLConnection& m_connection;
};
