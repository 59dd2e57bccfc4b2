#pragma once

#include "database/mssql/mssql_connection.h"
#include "helpers/json.h"
#include "model/taxonomy_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// Categories (taxonomies) in the SQL Server database.
class TaxonomyMSSQL {
public:
    explicit TaxonomyMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    // Every category; names decoded from base64. JSON text; "" when none, not connected or on an error.
    QCoro::Task<std::string> getTaxonomies();
    // A status map; never throws. The name is kept as base64; times from the database's clock.
    QCoro::Task<Json> insertTaxonomy(TaxonomyModel taxonomy);

private:
    MSSQLConnection& m_connection;
};
