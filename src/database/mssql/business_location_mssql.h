#pragma once

#include "database/mssql/mssql_connection.h"
#include "helpers/json.h"
#include "model/business_location_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// Business locations in the SQL Server database.
class BusinessLocationMSSQL {
public:
    explicit BusinessLocationMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    // Every location, or the one with that id; names decoded from base64. JSON text; "" when none, not
    // connected or on an error.
    QCoro::Task<std::string> getBusinessLocations(std::optional<long long> locationId = std::nullopt);
    // A status map; never throws. The name is kept as base64; a stored id is refused.
    QCoro::Task<Json> insertBusinessLocation(BusinessLocation location);

private:
    MSSQLConnection& m_connection;
};
