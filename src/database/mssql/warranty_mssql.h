#pragma once

#include "database/mssql/mssql_connection.h"
#include "helpers/json.h"
#include "model/warranty_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// Warranties in the SQL Server database.
class WarrantyMSSQL {
public:
    explicit WarrantyMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    // Every warranty, or the one with that (the server's) id. JSON text; "" when none, not connected or on an
    // error.
    QCoro::Task<std::string> getWarranties(std::optional<long long> id = std::nullopt);
    // A status map; never throws. Kept under the server's id, which products refer to; where the database
    // refuses IDENTITY_INSERT the row gets a generated id and the console says so.
    QCoro::Task<Json> insertWarranty(WarrantyModel warranty);

private:
    MSSQLConnection& m_connection;
};
