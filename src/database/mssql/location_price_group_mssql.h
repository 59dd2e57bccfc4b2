#pragma once

#include "database/mssql/mssql_connection.h"
#include "helpers/json.h"
#include "model/location_price_group_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// Location price groups in the SQL Server database.
class LocationPriceGroupMSSQL {
public:
    explicit LocationPriceGroupMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    // Every row. JSON text; "" when none, not connected or on an error.
    QCoro::Task<std::string> getLocationPriceGroups();
    // A status map; never throws.
    QCoro::Task<Json> insertLocationPriceGroup(LocationPriceGroup group);

private:
    MSSQLConnection& m_connection;
};
