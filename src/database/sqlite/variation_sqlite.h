#pragma once

#include "database/database_helper.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

// The product_variations table.
class VariationSqlite {
public:
    VariationSqlite() : m_dbHelper(DatabaseHelper::instance()) {}

    // The rows of the product when a product id is given, else of the
    // variation id when given, else of the sub-SKU (with none given, nothing
    // matches). Empty on an error.
    QCoro::Task<Rows> getVariations(std::optional<long long> productId = std::nullopt,
                                    std::optional<long long> variationId = std::nullopt,
                                    std::optional<std::string> subSku = std::nullopt);

    // The first row (lowest id) of each of these products that has one, in
    // one statement. Empty on an error.
    QCoro::Task<Rows> getFirstVariations(std::vector<long long> productIds);

    // The new row id, stored under the map's variation_id; throws (an
    // SqlError for an id that exists).
    QCoro::Task<long long> insertVariation(Json variation);

private:
    DatabaseHelper& m_dbHelper;
};
