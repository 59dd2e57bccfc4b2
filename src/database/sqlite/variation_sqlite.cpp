/*
 * Reads and adds product_variations rows through the shared database object. Each method first
 * awaits the database, then builds its statement with one placeholder per value. The two reads log
 * an error and answer no rows unless the file is damaged, while the insert has no handler here, so
 * its errors reach the caller.
 */
#include "database/sqlite/variation_sqlite.h"

#include "database/schema/catalogue_columns.h"
#include "database/sql_error.h"
#include "database/sqlite/catalogue_statements.h"
#include "helpers/log.h"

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
            // With no sub-SKU either, a null is bound: "sub_sku = NULL" is true for no row, and
            // the placeholder still has its argument.
            args.push_back(subSku ? Json(*subSku) : Json());
        }
        co_return co_await db->query("product_variations", std::vector<std::string>(), std::move(where),
                                     std::move(args));
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error fetching variations: ") + e.what());
        // Must be called inside the handler, because it rethrows the exception being handled;
        // after any other error control comes back and the empty list is returned.
        SqlError::passOnDamage(e);
        co_return Rows{};
    }
}

QCoro::Task<Rows> VariationSqlite::getFirstVariations(std::vector<long long> productIds) {
    if (productIds.empty())
        co_return Rows{};
    Database* db = co_await m_dbHelper.database();
    try {
        std::string marks;
        SqlArgs args;
        for (const long long id : productIds) {
            // Three ids give "?, ?, ?", with args in the same order.
            marks += marks.empty() ? "?" : ", ?";
            args.emplace_back(id);
        }
        // The grouping runs over stored rows, so a product id given twice still yields one row.
        co_return co_await db->rawQuery("SELECT * FROM product_variations WHERE id IN (SELECT MIN(id) FROM "
                                        "product_variations WHERE product_id IN (" +
                                            marks + ") GROUP BY product_id)",
                                        std::move(args));
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error fetching variations: ") + e.what());
        SqlError::passOnDamage(e);
        co_return Rows{};
    }
}

QCoro::Task<long long> VariationSqlite::insertVariation(Json variation) {
    Database* db = co_await m_dbHelper.database();
    const CatalogueInsertTexts texts{"📌 Inserting Variation...", "✅ Variation Inserted Successfully",
                                     "❌ Failed to insert variation", "❌ Error while inserting variation: "};
    co_return co_await insertCatalogueRow(db, CatalogueColumns::variations(), std::move(variation), texts);
}
