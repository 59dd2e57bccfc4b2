/*
 * Answers catalogue calls from the local database, mostly by handing them to the product,
 * variation, unit, combo and location members. Those calls return the member's own task without
 * awaiting it, so results and exceptions reach the caller unchanged. The add calls await a new row
 * id and turn it into a status map. The code lookup, the link check and the held-row read instead
 * take the database from the shared helper and run their own statements.
 */
#include "database/sqlite/catalogue_sqlite_store.h"

#include "database/database_helper.h"
#include "database/schema/code_queries.h"
#include "database/schema/link_id.h"
#include "database/schema/product_queries.h"
#include "database/sql_error.h"
#include "database/store_status.h"
#include "helpers/log.h"
#include "model/read_rules.h"

#include <iterator>

QCoro::Task<Rows> CatalogueSqliteStore::getProducts(std::optional<long long> productId,
                                                    std::optional<long long> limit) {
    return m_products.getProducts(productId, limit);
}

QCoro::Task<std::vector<ProductCardRow>> CatalogueSqliteStore::getProductCards(std::optional<long long> limit,
                                                                    std::string holding) {
    return m_products.getProductCards(limit, std::move(holding));
}

QCoro::Task<Rows> CatalogueSqliteStore::searchProducts(std::optional<long long> brandId,
                                                       std::optional<long long> categoryId,
                                                       std::string query) {
    return m_products.searchProducts(brandId, categoryId, std::move(query));
}

QCoro::Task<std::optional<Rows>> CatalogueSqliteStore::searchProducts(std::optional<long long> brandId,
                                                                      std::optional<long long> categoryId,
                                                                      std::string query, std::stop_token stop) {
    return m_products.searchProducts(brandId, categoryId, std::move(query), std::move(stop));
}

// Looks for the code among product SKUs first and among variation sub-SKUs only when no product
// has it. A code shared by a product and a variation therefore gives the product alone.
QCoro::Task<CodeMatch> CatalogueSqliteStore::findByCode(std::optional<long long> categoryId,
                                                        std::string code) {
    // Stands outside the try, so a failure to get the database reaches the caller instead of
    // reading as a code that matches nothing.
    Database* db = co_await DatabaseHelper::instance().database();
    const Json location = ProductQueries::selectedLocation();
    // Filled with product ids or variation ids, never both. Two ids in one list mean the code is
    // ambiguous, though not how many rows share it.
    CodeMatch match;
    try {
        // Two rows tell one from several. The statement is named before it
        // is awaited: GCC 12 destroys a temporary inside a co_await operand twice.
        ProductQueries::Query q = CodeQueries::productsWithSku(location, categoryId, code);
        std::string sql = "SELECT" + q.body + " ORDER BY " + q.order + " LIMIT 2";
        const Rows products = co_await db->rawQuery(std::move(sql), std::move(q.args));
        for (const Json& row : products)
            match.productIds.push_back(ReadRules::intOr(row, "id", 0));
        // Ends the lookup on one product as well as on two, so an ambiguous SKU is not settled by
        // looking at variations.
        if (!match.productIds.empty())
            co_return match;
        // The whole query is assigned anew, which also replaces the arguments moved out by the
        // first statement.
        q = CodeQueries::variationsWithSubSku(location, categoryId, code);
        sql = "SELECT" + q.body + " ORDER BY " + q.order + " LIMIT 2";
        const Rows variations = co_await db->rawQuery(std::move(sql), std::move(q.args));
        for (const Json& row : variations)
            match.variationIds.push_back(ReadRules::intOr(row, "variation_id", 0));
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error looking up code: ") + e.what());
        SqlError::passOnDamage(e);
        // A fresh match is returned, so nothing gathered before the error gets out. The caller
        // sees the same answer as for an unknown code.
        co_return CodeMatch{};
    }
    co_return match;
}

QCoro::Task<Rows> CatalogueSqliteStore::getVariations(std::optional<long long> productId,
                                                      std::optional<long long> variationId,
                                                      std::optional<std::string> subSku) {
    return m_variations.getVariations(productId, variationId, std::move(subSku));
}

QCoro::Task<Rows> CatalogueSqliteStore::getUnits(std::optional<long long> unitId) {
    return m_units.getUnits(unitId);
}

QCoro::Task<Rows> CatalogueSqliteStore::getProductsOf(std::vector<long long> productIds) {
    return m_products.getProductsOf(std::move(productIds));
}

QCoro::Task<Rows> CatalogueSqliteStore::getVariationsOf(std::vector<long long> productIds) {
    return m_variations.getVariationsOf(std::move(productIds));
}

QCoro::Task<Rows> CatalogueSqliteStore::getComboVariations() {
    return m_combos.getComboVariations();
}

QCoro::Task<Rows> CatalogueSqliteStore::getProductLocations() {
    return m_locations.getProductLocations();
}

QCoro::Task<Json> CatalogueSqliteStore::addProduct(Json product) {
    // An exception from the insert leaves before a status is made, so the failure text depends
    // only on the row id that came back. The other add calls work the same way.
    const long long rowId = co_await m_products.insertProduct(std::move(product));
    co_return StoreStatus::fromRowId(rowId, "Product inserted successfully", "❌ Failed to insert product");
}

QCoro::Task<Json> CatalogueSqliteStore::addVariation(Json variation) {
    const long long rowId = co_await m_variations.insertVariation(std::move(variation));
    co_return StoreStatus::fromRowId(rowId, "Variation inserted successfully",
                                     "❌ Failed to insert variation");
}

QCoro::Task<Json> CatalogueSqliteStore::addComboVariation(Json combo) {
    const long long rowId = co_await m_combos.insertComboVariation(std::move(combo));
    co_return StoreStatus::fromRowId(rowId, "Combo variation inserted successfully",
                                     "❌ Failed to insert combo variation");
}

QCoro::Task<Json> CatalogueSqliteStore::addProductLocation(long long productId, long long locationId) {
    const long long rowId = co_await m_locations.insertProductLocation(productId, locationId);
    co_return StoreStatus::fromRowId(rowId, "Product location inserted successfully",
                                     "❌ Failed to insert product location");
}

// Finds which pair occupies the id that the given pair would be stored under. The stored pair is
// returned rather than a yes or no, so a caller can compare it with the pair it asked about; none
// means the id is free.
QCoro::Task<std::optional<std::pair<long long, long long>>>
CatalogueSqliteStore::linkHolder(CatalogueLink link, long long productId, long long otherId) {
    // A link of any other kind is looked up as a combo variation, so a new kind needs its own case
    // here.
    const bool location = link == CatalogueLink::ProductLocation;
    const std::string table = location ? "product_locations" : "combo_variations";
    const std::string otherColumn = location ? "location_id" : "variation_id";
    Database* db = co_await DatabaseHelper::instance().database();
    // The id is computed from the pair and not read from a table, so it must be joined in the same
    // order as when the link was stored.
    SqlArgs args{LinkId::join(productId, otherId)};
    std::vector<std::string> columns{"product_id", otherColumn};
    const Rows rows = co_await db->query(table, std::move(columns), "id = ?", std::move(args));
    if (rows.empty())
        co_return std::nullopt;
    // A column that gives no whole number is reported as 0, while the id still counts as taken.
    co_return std::make_pair(ReadRules::optInt(rows[0], "product_id").value_or(0),
                             ReadRules::optInt(rows[0], otherColumn.c_str()).value_or(0));
}

// Reads the rows of the given ids in several statements, one for each run of ids, and joins the
// results. The statements are awaited one after another without a transaction around them, so a
// write may fall between two runs.
QCoro::Task<Rows> CatalogueSqliteStore::heldRows(CatalogueTable table, std::vector<long long> ids) {
    Database* db = co_await DatabaseHelper::instance().database();
    Rows all;
    for (const std::vector<long long>& run : ProductQueries::inRuns(ids)) {
        SqlArgs args(run.begin(), run.end());
        // The statement is built for the size of this run, because its placeholders must match the
        // arguments in number; the last run may be shorter than the others.
        std::string sql = heldStatement(table, run.size());
        Rows rows = co_await db->rawQuery(std::move(sql), std::move(args));
        // Rows are moved onto the end, so they come out run by run, and an error in a later run
        // discards those already gathered.
        std::move(rows.begin(), rows.end(), std::back_inserter(all));
    }
    co_return all;
}

// The whole page goes to the product member in one call, and its outcome comes back as given.
QCoro::Task<CataloguePageOutcome> CatalogueSqliteStore::insertPage(CataloguePage page) {
    return m_products.insertCataloguePage(std::move(page));
}

QCoro::Task<bool> CatalogueSqliteStore::updateKitchen(long long productId, long long kitchenId) {
    return m_products.updateKitchen(productId, kitchenId);
}

QCoro::Task<Json> CatalogueSqliteStore::updateProduct(Json edit) {
    return m_products.updateProduct(std::move(edit));
}
