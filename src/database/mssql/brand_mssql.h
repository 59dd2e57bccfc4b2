#pragma once

#include "database/mssql/mssql_connection.h"
#include "helpers/json.h"
#include "model/brand_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// Brands in the SQL Server database.
class BrandMSSQL {
public:
    explicit BrandMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    // Every brand. JSON text; "" when none, not connected or on an error.
    QCoro::Task<std::string> getBrands();
    // A status map; never throws. Times from the database's clock.
    QCoro::Task<Json> insertBrand(BrandModel brand);

private:
    MSSQLConnection& m_connection;
};
