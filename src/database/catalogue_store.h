#pragma once

#include "database/catalogue_page.h"
#include "database/sqlite_connection.h" // Rows
#include "helpers/json.h"
#include "model/code_match.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

// A product as a list of cards finds and shows it.
struct ProductCardRow {
    long long id = 0;
    std::string name;
    std::string sku;
};

// A variation's row, its product's listing row and the product's units,
// read together. Each list is empty where nothing was found (the product
// when it is not listed here, the units when not asked for).
struct VariationEntryRows {
    Rows variation;
    Rows product;
    Rows units;
};

// The two link tables, whose row id joins the digits of the two ids it links.
enum class CatalogueLink { ProductLocation, ComboVariation };

// The four catalogue tables, as a check of what a load stored names them.
enum class CatalogueTable { Products, Variations, ProductLocations, ComboVariations };

// A fetched record by the ids the store keeps it under.
struct CatalogueKey {
    CatalogueTable table = CatalogueTable::Products;
    long long id = 0;      // a product's or variation's own id; a link's product id
    long long otherId = 0; // a link's location or variation id
};

// The catalogue (products, variations, combo components and product-location
// links) as the product controller uses it: CatalogueSqlite over the four
// local table stores, CatalogueMSSQLStore over the four SQL Server ones.
// Writes answer status maps; the local store throws where it refuses a row
// (an SqlError for an id that exists), SQL Server answers its error map.
class CatalogueStore {
public:
    virtual ~CatalogueStore() = default;

    // Active, sellable products of the selected location, by name.
    virtual QCoro::Task<Rows> getProducts(std::optional<long long> productId,
                                          std::optional<long long> limit) = 0;
    // The listing's id, name and SKU, the first `limit` rows when given;
    // unless `holding` is empty, only products whose name or SKU holds it
    // (the local store folds case as TextFold does, SQL Server's collation
    // decides there). Empty on an error.
    virtual QCoro::Task<std::vector<ProductCardRow>> getProductCards(std::optional<long long> limit,
                                                                     std::string holding) = 0;
    virtual QCoro::Task<Rows> searchProducts(std::optional<long long> brandId,
                                             std::optional<long long> categoryId, std::string query) = 0;
    // The same search, none once `stop` is requested where the store can
    // stop a search under way (the local store); SQL Server runs it through.
    virtual QCoro::Task<std::optional<Rows>> searchProducts(std::optional<long long> brandId,
                                                            std::optional<long long> categoryId,
                                                            std::string query, std::stop_token stop);
    // The code looked up exactly within the search's scope (the location,
    // active, for sale, the category when given): products whose SKU equals
    // it ignoring case as the search does, else variations of such products
    // whose sub-SKU equals it. Empty on an error.
    virtual QCoro::Task<CodeMatch> findByCode(std::optional<long long> categoryId, std::string code) = 0;
    // By product id when given, else by variation id, else by sub-SKU.
    virtual QCoro::Task<Rows> getVariations(std::optional<long long> productId,
                                            std::optional<long long> variationId,
                                            std::optional<std::string> subSku) = 0;
    // The variation by id, its product as getProducts lists it, and when
    // `withUnits` the units a unit read by the product's unit gives (every
    // unit when the product has none): one call for what a line shows.
    QCoro::Task<VariationEntryRows> getVariationEntry(long long variationId, bool withUnits);
    // The listing narrowed to the products among the ids, and the variations
    // of those products: a few statements for any number of ids.
    virtual QCoro::Task<Rows> getProductsOf(std::vector<long long> productIds) = 0;
    virtual QCoro::Task<Rows> getVariationsOf(std::vector<long long> productIds) = 0;
    virtual QCoro::Task<Rows> getComboVariations() = 0;
    virtual QCoro::Task<Rows> getProductLocations() = 0;

    virtual QCoro::Task<Json> addProduct(Json product) = 0;
    virtual QCoro::Task<Json> addVariation(Json variation) = 0;
    virtual QCoro::Task<Json> addComboVariation(Json combo) = 0;
    virtual QCoro::Task<Json> addProductLocation(long long productId, long long locationId) = 0;

    // The pair (product id, other id) stored under the link id that these two
    // ids form; none when no row holds it, or when the store cannot tell (SQL
    // Server, which reports a taken id in its error map).
    virtual QCoro::Task<std::optional<std::pair<long long, long long>>>
    linkHolder(CatalogueLink link, long long productId, long long otherId) = 0;

    // The rows of the table among these ids, with the columns that say what
    // each row is: its id, and for a link table the pair it joins
    // ("product_id" and "location_id" or "variation_id"). Asked in runs of
    // ids; throws when the store cannot be read (SQL Server not connected
    // among them), so that an unread store is never taken for an empty one.
    virtual QCoro::Task<Rows> heldRows(CatalogueTable table, std::vector<long long> ids) = 0;

    // A downloaded page in order (products, links, variations, combo
    // components). The local store stops at the first refused row, keeping the
    // rows before it and skipping links whose joined id another pair holds;
    // SQL Server answers refusals as error maps, so every row is tried there.
    virtual QCoro::Task<CataloguePageOutcome> insertPage(CataloguePage page) = 0;

    virtual QCoro::Task<bool> updateKitchen(long long productId, long long kitchenId) = 0;
    // The product edit map of an edit made on the server: a status map.
    virtual QCoro::Task<Json> updateProduct(Json edit) = 0;

protected:
    // heldRows' statement for that many ids, the same on both stores.
    static std::string heldStatement(CatalogueTable table, size_t idCount);

    // Every unit, or that unit and every unit derived from it.
    virtual QCoro::Task<Rows> getUnits(std::optional<long long> unitId) = 0;
};
