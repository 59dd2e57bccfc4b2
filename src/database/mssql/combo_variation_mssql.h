#pragma once

#include "database/mssql/mssql_connection.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <string>

// The parts of combo products in the SQL Server database. Never throws.
class ComboVariationMSSQL {
public:
    explicit ComboVariationMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    // Every row as JSON text; "" when none, not connected or on an error.
    QCoro::Task<std::string> getComboVariations();
    // Stored under the link id of product_id and variation_id. A status map;
    // a link id that cannot be formed or exists already gives the error map.
    QCoro::Task<Json> insertComboVariation(Json combo);

private:
    MSSQLConnection& m_connection;
};
