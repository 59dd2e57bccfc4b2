/*
 * Builds the T-SQL for the products table and runs it over the shared connection. The listing,
 * card and search methods take body, order and arguments from ProductQueries for the selected
 * location, put SELECT and a row limit in front and leave the running to MssqlStatements::read.
 * The writing methods test the connection first, await their statements and turn exceptions into a
 * status map or false. An edit goes in steps, each a call of its own: look up the type, write the
 * product's fields, then the prices of a single product's variation.
 */
#include "database/mssql/product_mssql.h"

#include "database/mssql/mssql_statements.h"
#include "database/schema/catalogue_columns.h"
#include "database/schema/product_queries.h"
#include "helpers/log.h"
#include "helpers/outside_json.h"
#include "model/product_model.h"
#include "model/variation_model.h"

#include <stdexcept>

namespace {

using ProductQueries::selectedLocation;

// The edit map's non-null values for these columns, and updated_at with them.
std::pair<std::string, SqlArgs> changes(const Json& edit,
                                        std::initializer_list<std::pair<const char*, const char*>> fields) {
    // Placeholder and value are added in the same pass, so the arguments keep the order of the
    // question marks. An edit of name "Tea" with a null sku gives "name = ?, updated_at =
    // GETDATE()" and the one argument "Tea".
    std::string set;
    SqlArgs args;
    for (const auto& [column, key] : fields) {
        // A key that is absent or null leaves its column as stored, so an edit map cannot set a
        // column to NULL this way.
        if (edit.contains(key) && !edit[key].is_null()) {
            set += std::string(set.empty() ? "" : ", ") + column + " = ?";
            args.push_back(edit[key]);
        }
    }
    // With nothing to change the text stays empty, which the caller tests to skip the statement; a
    // lone updated_at would make every edit count as a change.
    if (!set.empty())
        set += ", updated_at = GETDATE()";
    // The time comes from the server inside the text, so it adds no argument and callers can
    // append the row id right after these values.
    return {set, args};
}

} // namespace

QCoro::Task<std::string> ProductMSSQL::getProducts(std::optional<long long> productId,
                                                   std::optional<long long> limit) {
    const Json location = selectedLocation();
    // The body starts after the word SELECT, which leaves room for the limit in between: a limit
    // of 10 gives "SELECT TOP (10)" and then the body. Without ORDER BY the rows that TOP keeps
    // would be arbitrary.
    ProductQueries::Query q = ProductQueries::listing(location, productId);
    // The limit is a number of ours, so it may stand in the text.
    std::string sql = "SELECT" + (limit ? " TOP (" + std::to_string(*limit) + ")" : std::string()) + q.body +
                      " ORDER BY " + q.order;
    SqlArgs args = std::move(q.args);
    MssqlStatements::ReadTexts texts;
    texts.errorPrefix = "❌ Error fetching products: ";
    return MssqlStatements::read(m_connection, MssqlStatement{std::move(sql), std::move(args)},
                                 std::move(texts));
}

QCoro::Task<std::string> ProductMSSQL::getProductCards(std::optional<long long> limit, std::string holding) {
    const Json location = selectedLocation();
    // An empty text takes the query without a name or SKU condition. Otherwise the comparison is
    // left to the database's collation, so upper and lower case match or differ as the server is
    // set up.
    ProductQueries::Query q =
        holding.empty()
            ? ProductQueries::listingCards(location)
            : ProductQueries::listingCardsHolding(location, holding, ProductQueries::TextMatch::collation);
    // The limit is a number of ours, so it may stand in the text.
    std::string sql = "SELECT" + (limit ? " TOP (" + std::to_string(*limit) + ")" : std::string()) + q.body +
                      " ORDER BY " + q.order;
    MssqlStatements::ReadTexts texts;
    texts.errorPrefix = "❌ Error fetching products: ";
    return MssqlStatements::read(m_connection, MssqlStatement{std::move(sql), std::move(q.args)},
                                 std::move(texts));
}

QCoro::Task<std::string> ProductMSSQL::getProductsOf(std::vector<long long> productIds) {
    // No limit is put in the text here; the number of ids bounds the answer, and the caller has to
    // keep to the maximum per statement.
    ProductQueries::Query q = ProductQueries::listingOf(selectedLocation(), productIds);
    MssqlStatements::ReadTexts texts;
    texts.errorPrefix = "❌ Error fetching products: ";
    return MssqlStatements::read(
        m_connection, MssqlStatement{"SELECT" + q.body + " ORDER BY " + q.order, std::move(q.args)},
        std::move(texts));
}

QCoro::Task<std::string> ProductMSSQL::searchProducts(std::optional<long long> brandId,
                                                      std::optional<long long> categoryId,
                                                      std::string query) {
    const Json location = selectedLocation();
    ProductQueries::Query q =
        ProductQueries::search(location, brandId, categoryId, query, ProductQueries::TextMatch::collation);
    // TOP works on the ordered rows, so the ranking in q.order decides which 25 matches are kept
    // and not just how they are shown.
    std::string sql = "SELECT TOP 25" + q.body + " ORDER BY " + q.order;
    SqlArgs args = std::move(q.args);
    MssqlStatements::ReadTexts texts;
    texts.queryPrefix = "🔍 Executing Search Query: ";
    texts.found = "✅ Search results fetched successfully";
    texts.none = "⚠️ No search results found";
    texts.errorPrefix = "❌ Error searching products: ";
    return MssqlStatements::read(m_connection, MssqlStatement{std::move(sql), std::move(args)},
                                 std::move(texts));
}

QCoro::Task<Json> ProductMSSQL::insertProduct(Json product) {
    if (!m_connection.isConnected())
        co_return MssqlStatements::notConnected();
    try {
        Log::line("📌 Inserting Product...");
        const MssqlStatement statement = MssqlStatements::insert(
            "products", MssqlStatements::cells(CatalogueColumns::products(), product));
        Log::line("✅ Generate Query : " + statement.sql);
        const std::string answer = co_await m_connection.statement(statement.sql, statement.args);
        Log::line("✅ Product Inserted Successfully: " + answer);
        co_return MssqlStatements::status("success", "Product inserted successfully");
    } catch (const std::exception& e) {
        co_return MssqlStatements::status("error",
                                          std::string("❌ Error while inserting product: ") + e.what());
    }
}

QCoro::Task<bool> ProductMSSQL::updateKitchen(long long productId, long long kitchenId) {
    if (!m_connection.isConnected()) {
        Log::line(MssqlStatements::notConnectedText);
        co_return false;
    }
    try {
        Log::line("📌 Updating Kitchen ID for Product ID: " + std::to_string(productId) + "...");
        // The order follows the question marks of the statement: the new kitchen first, the
        // product's id second. Both are integers, so a swap would go unnoticed and change another
        // product.
        SqlArgs args{kitchenId, productId};
        co_await m_connection.statement(
            "UPDATE products SET kitchen_id = ?, updated_at = GETDATE() WHERE id = ?", std::move(args));
        Log::line("✅ Kitchen ID Updated Successfully");
        co_return true;
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error while updating Kitchen ID: ") + e.what());
        co_return false;
    }
}

Json ProductMSSQL::_parseJson(const std::string& text) {
    try {
        Json list = JsonUtil::parseOutside(text);
        // Text that parses but is an object or a plain value is thrown into the handler below, so
        // callers get an array in each case and can rely on its type, though not on it holding a
        // row.
        if (!list.is_array())
            throw std::invalid_argument("not a list");
        return list;
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error parsing JSON: ") + e.what());
        return Json::array();
    }
}

QCoro::Task<Json> ProductMSSQL::updateProduct(Json edit) {
    if (!m_connection.isConnected())
        co_return MssqlStatements::notConnected();
    try {
        // A missing id becomes null and fails the integer test like an id sent as text, such as
        // "12". The throw ends in the error map before a statement has run.
        const Json idValue = edit.value("id", Json());
        if (!idValue.is_number_integer())
            throw std::invalid_argument("the product id is not an integer");
        const long long id = idValue.get<long long>();
        Log::line("📌 Updating Product ID: " + std::to_string(id));

        SqlArgs byId{id};
        const std::string found = co_await m_connection.query("SELECT type FROM products WHERE id = ?", byId);
        // The connection answers a query without rows with empty text, so this is the test for an
        // unknown id and has to come before the parsing.
        if (found.empty())
            co_return MssqlStatements::status("error", "❌ Product not found.");
        const Json rows = _parseJson(found);
        // at() throws on an empty list, so an answer that could not be parsed ends in the error
        // map and not in a read past the end.
        const ProductModel product = ProductModel::fromJsonLocal(rows.at(0));

        auto [productSet, productArgs] = changes(edit, {{"name", "name"}, {"sku", "sku"}});
        if (!productSet.empty()) {
            // The id goes last because its question mark stands in the WHERE clause, after those
            // of the SET list.
            productArgs.emplace_back(id);
            co_await m_connection.statement("UPDATE products SET " + productSet + " WHERE id = ?",
                                            productArgs);
            Log::line("✅ Product fields updated.");
        }

        if (product.type == "single") {
            const std::string variations = co_await m_connection.query(
                "SELECT id AS variation_id FROM product_variations WHERE product_id = ?", byId);
            if (!variations.empty()) {
                const Json variationRows = _parseJson(variations);
                const long long variationId =
                    VariationModel::fromJsonForLocal(variationRows.at(0)).variationId;
                // The form's keys differ from the columns: single_dpp is written to dpp_inc_tax
                // and single_dsp to sp_inc_tax.
                auto [priceSet, priceArgs] =
                    changes(edit, {{"dpp_inc_tax", "single_dpp"}, {"sp_inc_tax", "single_dsp"}});
                // In the loop below "12.50" becomes 12.5, while text that does not start with a
                // number makes std::stod throw, which ends in the error map before the prices are
                // written.
                if (!priceSet.empty()) {
                    // Prices go in as numbers, also when the form gave text.
                    for (Json& price : priceArgs)
                        if (price.is_string())
                            price = std::stod(price.get<std::string>());
                    // Added after the conversion loop, so that loop sees prices alone.
                    priceArgs.emplace_back(variationId);
                    co_await m_connection.statement(
                        "UPDATE product_variations SET " + priceSet + " WHERE id = ?", priceArgs);
                    Log::line("✅ Variation updated.");
                }
            }
        }
        co_return MssqlStatements::status("success", "✅ Product and variation updated successfully.");
    } catch (const std::exception& e) {
        co_return MssqlStatements::status("error", std::string("❌ Error: ") + e.what());
    }
}
