#include "database/sqlite/variation_sqlite.h"

#include "database/schema/catalogue_columns.h"
#include "database/schema/product_queries.h"
#include "database/sql_error.h"
#include "database/sqlite/catalogue_statements.h"
#include "helpers/log.h"

#include <iterator>

QCoro::Task<Rows> VariationSqlite::getVariations(std::optional<long long> productId,
                                                 std::optional<long long> variationId,
                                                 std::optional<std::string> subSku) {
    Database* db = co_await m_dbHelper.database();
    try {
        std::string where;
        SqlArgs args;
        if (productId) {
            where = "product_id = ?";
            args.emplace_back(*productId);
        } else if (variationId) {
            where = "variation_id = ?";
            args.emplace_back(*variationId);
        } else {
            where = "sub_sku = ?";
            args.push_back(subSku ? Json(*subSku) : Json());
        }
        co_return co_await db->query("product_variations", std::vector<std::string>(), std::move(where),
                                     std::move(args));
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error fetching variations: ") + e.what());
        SqlError::passOnDamage(e);
        co_return Rows{};
    }
}

QCoro::Task<Rows> VariationSqlite::getVariationsOf(std::vector<long long> productIds) {
    Database* db = co_await m_dbHelper.database();
    Rows all;
    try {
        for (const std::vector<long long>& run : ProductQueries::inRuns(productIds)) {
            SqlArgs args(run.begin(), run.end());
            Rows rows =
                co_await db->query("product_variations", std::vector<std::string>(),
                                   "product_id" + ProductQueries::placeholders(run.size()), std::move(args));
            std::move(rows.begin(), rows.end(), std::back_inserter(all));
        }
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error fetching variations: ") + e.what());
        SqlError::passOnDamage(e);
        co_return Rows{};
    }
    co_return all;
}

QCoro::Task<long long> VariationSqlite::insertVariation(Json variation) {
    Database* db = co_await m_dbHelper.database();
    const CatalogueInsertTexts texts{"📌 Inserting Variation...", "✅ Variation Inserted Successfully",
                                     "❌ Failed to insert variation", "❌ Error while inserting variation: "};
    co_return co_await insertCatalogueRow(db, CatalogueColumns::variations(), std::move(variation), texts);
}
