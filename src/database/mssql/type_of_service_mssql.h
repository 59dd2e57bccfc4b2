#pragma once

#include "database/mssql/mssql_connection.h"
#include "helpers/json.h"
#include "model/type_of_service_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// Types of service in the SQL Server database.
class TypeOfServiceMSSQL {
public:
    explicit TypeOfServiceMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    // Every type, or the one with that id; names decoded from base64. JSON text; "" when none, not connected
    // or on an error.
    QCoro::Task<std::string> getTypesOfService(std::optional<long long> id = std::nullopt);
    // A status map; never throws. The name is kept as base64; times from the database's clock.
    QCoro::Task<Json> insertTypeOfService(TypeOfService service);

private:
    MSSQLConnection& m_connection;
};
