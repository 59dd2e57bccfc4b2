/*
 * Puts the SQL Server stores for products, variations, combos, product locations and units behind
 * one catalogue interface. Most reads await an inner store's JSON text and turn it into rows with
 * MSSQLValues::answerRows, and the single writes hand back the inner store's task. Long id lists
 * are split by ProductQueries::inRuns and the partial results joined. The code lookup and
 * heldRows() query m_connection themselves; linkHolder() builds on heldRows(), and insertPage()
 * stores a whole page row by row.
 */
#include "database/mssql/catalogue_mssql_store.h"

#include "database/mssql/mssql_statements.h"
#include "database/mssql/mssql_values.h"
#include "database/schema/code_queries.h"
#include "database/schema/link_id.h"
#include "database/schema/product_queries.h"
#include "database/store_status.h"
#include "helpers/outside_json.h"

#include <iterator>
#include <stdexcept>

QCoro::Task<Rows> CatalogueMSSQLStore::getProducts(std::optional<long long> productId,
                                                   std::optional<long long> limit) {
    const std::string text = co_await m_products.getProducts(productId, limit);
    co_return MSSQLValues::answerRows(text);
}

QCoro::Task<std::vector<ProductCardRow>> CatalogueMSSQLStore::getProductCards(std::optional<long long> limit,
                                                                    std::string holding) {
    const std::string answer = co_await m_products.getProductCards(limit, std::move(holding));
    std::vector<ProductCardRow> cards;
    for (const Json& row : MSSQLValues::answerRows(answer)) {
        if (!row.is_object())
            continue;
        // Each field is fetched as JSON and its type checked before the conversion, so a null or
        // odd column does not throw and lose the whole list. {"id":7,"name":null} becomes a card
        // with id 7 and empty name and sku.
        const Json id = row.value("id", Json());
        const Json name = row.value("name", Json());
        const Json sku = row.value("sku", Json());
        cards.push_back({id.is_number_integer() ? id.get<long long>() : 0,
                         name.is_string() ? name.get<std::string>() : std::string(),
                         sku.is_string() ? sku.get<std::string>() : std::string()});
    }
    co_return cards;
}

QCoro::Task<Rows> CatalogueMSSQLStore::searchProducts(std::optional<long long> brandId,
                                                      std::optional<long long> categoryId,
                                                      std::string query) {
    const std::string text = co_await m_products.searchProducts(brandId, categoryId, std::move(query));
    co_return MSSQLValues::answerRows(text);
}

namespace {

// The first column of each row as an id.
std::vector<long long> firstColumnIds(const Rows& rows, const char* column) {
    std::vector<long long> ids;
    for (const Json& row : rows) {
        // Elements that are no object and ids that are no integer are skipped, so the result can
        // be shorter than the rows.
        const Json id = row.is_object() ? row.value(column, Json()) : Json();
        if (id.is_number_integer())
            ids.push_back(id.get<long long>());
    }
    return ids;
}

} // namespace

// Looks for the code among product SKUs first and among variation sub-SKUs only when no product
// matched, so at most one of the two lists in the answer is filled. A code shared by three
// products comes back with two ids, which is enough for the caller to see that it is not unique.
QCoro::Task<CodeMatch> CatalogueMSSQLStore::findByCode(std::optional<long long> categoryId,
                                                       std::string code) {
    // Taken once, so both lookups ask for the same location even if the selection changes while
    // the first one is awaited.
    const Json location = ProductQueries::selectedLocation();
    MssqlStatements::ReadTexts texts;
    texts.errorPrefix = "❌ Error looking up code: ";
    CodeMatch match;
    // Two rows tell one from several. Statements are named before they are
    // awaited: GCC 12 destroys a temporary inside a co_await operand twice.
    ProductQueries::Query q = CodeQueries::productsWithSku(location, categoryId, code);
    // q.body is joined straight to the 2, so it has to begin with a space. The ORDER BY decides
    // which two rows TOP 2 keeps.
    MssqlStatement statement{"SELECT TOP 2" + q.body + " ORDER BY " + q.order, std::move(q.args)};
    QCoro::Task<std::string> reading = MssqlStatements::read(m_connection, std::move(statement), texts);
    std::string answer = co_await std::move(reading);
    match.productIds = firstColumnIds(MSSQLValues::answerRows(answer), "id");
    // A product match ends the search here and spares the second statement.
    if (!match.productIds.empty())
        co_return match;
    q = CodeQueries::variationsWithSubSku(location, categoryId, code);
    statement = MssqlStatement{"SELECT TOP 2" + q.body + " ORDER BY " + q.order, std::move(q.args)};
    reading = MssqlStatements::read(m_connection, std::move(statement), texts);
    answer = co_await std::move(reading);
    match.variationIds = firstColumnIds(MSSQLValues::answerRows(answer), "variation_id");
    co_return match;
}

QCoro::Task<Rows> CatalogueMSSQLStore::getVariations(std::optional<long long> productId,
                                                     std::optional<long long> variationId,
                                                     std::optional<std::string> subSku) {
    const std::string text = co_await m_variations.getVariations(productId, variationId, std::move(subSku));
    co_return MSSQLValues::answerRows(text);
}

namespace {

// A read by many product ids, asked in runs the server accepts and joined.
template <typename Table>
QCoro::Task<Rows> catalogueReadInRuns(Table& table,
                                      QCoro::Task<std::string> (Table::*read)(std::vector<long long>),
                                      std::vector<long long> productIds) {
    // The runs are awaited one after another, so the rows are joined in the order of the runs. The
    // table is held by reference across these awaits and must outlive the task.
    Rows all;
    for (std::vector<long long>& run : ProductQueries::inRuns(productIds)) {
        // Each run is moved into the read, which is fine because the list of runs is a temporary
        // used by this loop alone.
        QCoro::Task<std::string> answer = (table.*read)(std::move(run));
        Rows rows = MSSQLValues::answerRows(co_await std::move(answer));
        std::move(rows.begin(), rows.end(), std::back_inserter(all));
    }
    co_return all;
}

} // namespace

QCoro::Task<Rows> CatalogueMSSQLStore::getUnits(std::optional<long long> unitId) {
    co_return MSSQLValues::answerRows(co_await m_units.getUnits(unitId));
}

QCoro::Task<Rows> CatalogueMSSQLStore::getProductsOf(std::vector<long long> productIds) {
    // The task refers to m_products, so this store has to stay alive until the task is done; the
    // same holds for the variations below.
    return catalogueReadInRuns(m_products, &ProductMSSQL::getProductsOf, std::move(productIds));
}

QCoro::Task<Rows> CatalogueMSSQLStore::getVariationsOf(std::vector<long long> productIds) {
    return catalogueReadInRuns(m_variations, &VariationMSSQL::getVariationsOf, std::move(productIds));
}

QCoro::Task<Rows> CatalogueMSSQLStore::getComboVariations() {
    const std::string text = co_await m_combos.getComboVariations();
    co_return MSSQLValues::answerRows(text);
}

QCoro::Task<Rows> CatalogueMSSQLStore::getProductLocations() {
    const std::string text = co_await m_locations.getProductLocations();
    co_return MSSQLValues::answerRows(text);
}

// This and the next three calls return the inner store's task without awaiting it, so its status
// map reaches the caller unchanged.
QCoro::Task<Json> CatalogueMSSQLStore::addProduct(Json product) {
    return m_products.insertProduct(std::move(product));
}

QCoro::Task<Json> CatalogueMSSQLStore::addVariation(Json variation) {
    return m_variations.insertVariation(std::move(variation));
}

QCoro::Task<Json> CatalogueMSSQLStore::addComboVariation(Json combo) {
    return m_combos.insertComboVariation(std::move(combo));
}

QCoro::Task<Json> CatalogueMSSQLStore::addProductLocation(long long productId, long long locationId) {
    return m_locations.insertProductLocation(productId, locationId);
}

// Answers which pair is stored under the id that LinkId::join gives for productId and otherId, so
// that the caller can compare it with its own pair. The second number is a location id or a
// variation id, depending on the link.
QCoro::Task<std::optional<std::pair<long long, long long>>>
CatalogueMSSQLStore::linkHolder(CatalogueLink link, long long productId, long long otherId) {
    const bool location = link == CatalogueLink::ProductLocation;
    Rows rows;
    try {
        std::vector<long long> ids{LinkId::join(productId, otherId)};
        rows = co_await heldRows(location ? CatalogueTable::ProductLocations : CatalogueTable::ComboVariations,
                                 std::move(ids));
    } catch (const std::exception&) {
        // A failed read gives the same answer as a free id, so std::nullopt does not prove that
        // the id is unused.
        co_return std::nullopt;
    }
    if (rows.empty() || !rows[0].is_object())
        co_return std::nullopt;
    const Json& row = rows[0];
    // A column absent from the row is answered as 0.
    co_return std::make_pair(row.value("product_id", 0LL), row.value(location ? "location_id" : "variation_id", 0LL));
}

// Throws when the connection is gone or the answer is no list, where the reads above go through
// answerRows. An error in a later run also discards the rows collected so far, so a caller never
// takes a partial list for the full one.
QCoro::Task<Rows> CatalogueMSSQLStore::heldRows(CatalogueTable table, std::vector<long long> ids) {
    Rows all;
    for (const std::vector<long long>& run : ProductQueries::inRuns(ids)) {
        // Checked again for every run, since the connection can drop while an earlier run is
        // awaited.
        if (!m_connection.isConnected())
            throw std::runtime_error(MssqlStatements::notConnectedText);
        // One argument per id, and heldStatement is given the same count: a run of three ids binds
        // three values.
        SqlArgs args(run.begin(), run.end());
        // Named before it is awaited (GCC 12 and temporaries in co_await).
        QCoro::Task<std::string> reading = m_connection.query(heldStatement(table, run.size()), std::move(args));
        const std::string answer = co_await std::move(reading);
        // An empty answer means that this run found no rows; the parser would not accept it as
        // JSON.
        if (answer.empty())
            continue;
        Json rows = JsonUtil::parseOutside(answer);
        if (!rows.is_array())
            throw JsonKindError(std::string("expected a list, got ") + rows.type_name());
        std::move(rows.begin(), rows.end(), std::back_inserter(all));
    }
    co_return all;
}

// Stores products ahead of the locations, variations and combos that come with them, awaiting each
// row before the next is sent, so the rows go out in exactly this order.
QCoro::Task<CataloguePageOutcome> CatalogueMSSQLStore::insertPage(CataloguePage page) {
    // Refusals come back as error maps, so every row is tried; a product
    // counts as stored only when its map says so.
    CataloguePageOutcome outcome;
    for (Json& product : page.products) {
        const Json status = co_await m_products.insertProduct(std::move(product));
        // Of a page with three products of which one is refused, productsStored ends at 2. The
        // answers for the links, variations and combos are not counted.
        if (StoreStatus::isSuccess(status))
            ++outcome.productsStored;
    }
    // A link without one of its ids is passed on with 0 in that place.
    for (const Json& link : page.productLocations)
        co_await m_locations.insertProductLocation(link.value("product_id", 0LL),
                                                   link.value("location_id", 0LL));
    for (Json& variation : page.variations)
        co_await m_variations.insertVariation(std::move(variation));
    for (Json& combo : page.comboVariations)
        co_await m_combos.insertComboVariation(std::move(combo));
    co_return outcome;
}

// Answers with a plain bool, while updateProduct below answers with JSON.
QCoro::Task<bool> CatalogueMSSQLStore::updateKitchen(long long productId, long long kitchenId) {
    return m_products.updateKitchen(productId, kitchenId);
}

QCoro::Task<Json> CatalogueMSSQLStore::updateProduct(Json edit) {
    return m_products.updateProduct(std::move(edit));
}
