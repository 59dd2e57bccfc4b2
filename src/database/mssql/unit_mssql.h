#pragma once

#include "database/mssql/mssql_connection.h"
#include "helpers/json.h"
#include "model/unit_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// Units in the SQL Server database.
class UnitMSSQL {
public:
    explicit UnitMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    // Every unit, or the unit with that id and every unit derived from it. JSON text; "" when none, not
    // connected or on an error.
    QCoro::Task<std::string> getUnits(std::optional<long long> unitId = std::nullopt);
    // A status map; never throws. Times from the database's clock.
    QCoro::Task<Json> insertUnit(UnitModel unit);

private:
    MSSQLConnection& m_connection;
};
