#include "database/sqlite/product_sqlite.h"

#include "database/columns/catalogue_columns.h"
#include "database/columns/product_queries.h"
#include "database/sql_error.h"
#include "database/sqlite/catalogue_statements.h"
#include "helpers/log.h"

#include <stdexcept>

namespace {

std::string withArgs(const std::string& sql, const SqlArgs& args) {
    return sql + " " + Json(args).dump();
}

using ProductQueries::selectedLocation;

} // namespace

QCoro::Task<Rows> ProductSqlite::getProducts(std::optional<long long> productId,
                                             std::optional<long long> limit) {
    Database* db = co_await m_dbHelper.database();
    try {
        ProductQueries::Query q = ProductQueries::listing(selectedLocation(), productId);
        std::string sql = "SELECT" + q.body + " ORDER BY " + q.order;
        SqlArgs args = std::move(q.args);
        if (limit) {
            sql += " LIMIT ?";
            args.emplace_back(*limit);
        }
        Log::line("📌 Executing Query: " + withArgs(sql, args));
        co_return co_await db->rawQuery(std::move(sql), std::move(args));
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error fetching products: ") + e.what());
        SqlError::passOnDamage(e);
        co_return Rows{};
    }
}

QCoro::Task<Rows> ProductSqlite::searchProducts(std::optional<long long> brandId,
                                                std::optional<long long> categoryId, std::string query) {
    Database* db = co_await m_dbHelper.database();
    try {
        ProductQueries::Query q = ProductQueries::search(selectedLocation(), brandId, categoryId, query);
        std::string sql = "SELECT" + q.body + " ORDER BY " + q.order + " LIMIT ?";
        SqlArgs args = std::move(q.args);
        args.emplace_back(25);
        Log::line("🔍 Executing Search Query: " + withArgs(sql, args));
        co_return co_await db->rawQuery(std::move(sql), std::move(args));
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error searching products: ") + e.what());
        SqlError::passOnDamage(e);
        co_return Rows{};
    }
}

QCoro::Task<long long> ProductSqlite::insertProduct(Json product) {
    Database* db = co_await m_dbHelper.database();
    const CatalogueInsertTexts texts{"📌 Inserting Product...", "✅ Product Inserted Successfully",
                                     "❌ Failed to insert product", "❌ Error while inserting product: "};
    co_return co_await insertCatalogueRow(db, CatalogueColumns::products(), std::move(product), texts);
}

QCoro::Task<bool> ProductSqlite::updateKitchen(long long productId, long long kitchenId) {
    Database* db = co_await m_dbHelper.database();
    try {
        Log::line("📌 Updating Kitchen ID for Product ID: " + std::to_string(productId) + "...");
        Json values = Json::object();
        values["kitchen_id"] = kitchenId;
        values["updated_at"] = storeNow();
        SqlArgs args{productId};
        const int changed = co_await db->update("products", std::move(values), "id = ?", std::move(args));
        if (changed == 0)
            throw std::runtime_error("❌ Failed to update Kitchen ID");
        Log::line("✅ Kitchen ID Updated Successfully");
        co_return true;
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error while updating Kitchen ID: ") + e.what());
        throw;
    }
}

QCoro::Task<Json> ProductSqlite::updateProduct(Json edit) {
    Database* db = co_await m_dbHelper.database();
    const auto status = [](const char* status, const std::string& message) {
        Json map = Json::object();
        map["status"] = status;
        map["message"] = message;
        return map;
    };
    try {
        const std::optional<long long> id = JsonUtil::optInt(edit, "id");
        if (!id)
            co_return status("error", "❌ Product ID is required.");
        Log::line("📌 Updating Product ID: " + std::to_string(*id));
        SqlArgs byId{*id};
        const Rows found = co_await db->rawQuery("SELECT type FROM products WHERE id = ?", byId);
        if (found.empty())
            co_return status("error", "❌ Product not found.");

        // Only what the map holds non-null is changed.
        const auto changes = [&edit](std::initializer_list<std::pair<const char*, const char*>> fields) {
            Json values = Json::object();
            for (const auto& [column, key] : fields)
                if (edit.contains(key) && !edit[key].is_null())
                    values[column] = edit[key];
            if (!values.empty())
                values["updated_at"] = storeNow();
            return values;
        };

        Json product = changes({{"name", "name"}, {"sku", "sku"}});
        if (!product.empty()) {
            const int changed = co_await db->update("products", std::move(product), "id = ?", byId);
            Log::line("✅ Product fields updated: " + std::to_string(changed) + " row(s).");
        }

        if (found.front()["type"] == "single") {
            const Rows variations =
                co_await db->rawQuery("SELECT id FROM product_variations WHERE product_id = ?", byId);
            if (!variations.empty()) {
                Json prices = changes({{"dpp_inc_tax", "single_dpp"}, {"sp_inc_tax", "single_dsp"}});
                if (!prices.empty()) {
                    SqlArgs variationId{variations.front()["id"]};
                    const int changed = co_await db->update("product_variations", std::move(prices), "id = ?",
                                                            std::move(variationId));
                    Log::line("✅ Variation updated: " + std::to_string(changed) + " row(s).");
                }
            }
        }
        co_return status("success", "✅ Product and variation updated successfully.");
    } catch (const std::exception& e) {
        co_return status("error", std::string("❌ Error: ") + e.what());
    }
}
