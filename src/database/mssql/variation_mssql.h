#pragma once

#include "database/mssql/mssql_connection.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

// Product variations in the SQL Server database; template and variation
// names are kept as base64 of their UTF-8. Never throws.
class VariationMSSQL {
public:
    explicit VariationMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    // The rows of the product when a product id is given, else of the
    // variation id when given, else of the sub-SKU; names decoded. JSON text,
    // "" when none, not connected or on an error.
    QCoro::Task<std::string> getVariations(std::optional<long long> productId = std::nullopt,
                                           std::optional<long long> variationId = std::nullopt,
                                           std::optional<std::string> subSku = std::nullopt);

    // The rows of all those products (at most
    // ProductQueries::idsPerStatement of them); names decoded. JSON text as above.
    QCoro::Task<std::string> getVariationsOf(std::vector<long long> productIds);

    // Stored under the map's variation_id; both names must be text. A status map.
    QCoro::Task<Json> insertVariation(Json variation);

private:
    MSSQLConnection& m_connection;
};
