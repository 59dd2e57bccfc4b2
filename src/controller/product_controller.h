#pragma once

#include "api/product_service.h"
#include "controller/download_result.h"
#include "database/catalogue_store.h"
#include "database/mssql/catalogue_mssql_store.h"
#include "database/mssql/mssql_connection.h"
#include "database/sqlite/catalogue_sqlite_store.h"
#include "helpers/json.h"
#include "model/product_with_variation.h"
#include "model/variation_entry.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

// The whole catalogue as fetched, with what made the fetch fail (the lists
// are then empty). An answer without a product list is no failure: its lists
// are empty and say so (CatalogueLists::unlisted).
struct CatalogueFetch {
    CatalogueLists lists;
    std::optional<std::string> error;
};

// The one door to the product catalogue: products, variations, combo
// components and product-location links, read from and written to the store
// that selectedServer names at each call, and copied from the back office.
class ProductController {
public:
    // Active, sellable products of the selected location, by name; only the
    // one product when an id is given, at most `limit` when given. Empty on a
    // store error.
    QCoro::Task<std::vector<ProductModel>> getProducts(std::optional<long long> limit = std::nullopt,
                                                       std::optional<long long> productId = std::nullopt);
    // The listing as cards show it: products holding only their id, name and
    // SKU, the first `limit` when given; unless `holding` is empty, only those
    // whose name or SKU holds that text (case folded). Empty on a store error.
    QCoro::Task<std::vector<ProductModel>> getProductCards(std::optional<long long> limit = std::nullopt,
                                                           std::string holding = {});
    // The same products among the ids, and all variations of those ids, each
    // read in a few statements however many ids there are.
    QCoro::Task<std::vector<ProductModel>> getProductsOf(std::vector<long long> productIds);
    QCoro::Task<std::vector<VariationModel>> getVariationsOf(std::vector<long long> productIds);
    // By variation id when given, else by product id, else by sub-SKU; no
    // store is asked when none is given.
    QCoro::Task<std::vector<VariationModel>>
    getVariations(std::optional<long long> productId = std::nullopt,
                  std::optional<std::string> subSku = std::nullopt,
                  std::optional<long long> variationId = std::nullopt);
    // The first variation (lowest row) of each of these products that has
    // one, read together with getVariationsOf; in product id order.
    QCoro::Task<std::vector<VariationModel>> getFirstVariations(std::vector<long long> productIds);
    QCoro::Task<std::vector<ProductModel>>
    searchProducts(std::optional<long long> brandId, std::optional<long long> categoryId, std::string query);
    // None, not an empty list, when `stop` stopped the search under way
    // (the local store heeds it; SQL Server runs every search through).
    QCoro::Task<std::optional<std::vector<ProductModel>>> searchProducts(std::optional<long long> brandId,
                                                                         std::optional<long long> categoryId,
                                                                         std::string query, std::stop_token stop);
    // The code looked up exactly in the search's scope: products whose SKU
    // equals it (ignoring case), else variations whose sub-SKU does; at
    // most two of each. Empty on a store error.
    QCoro::Task<CodeMatch> findByCode(std::optional<long long> categoryId, std::string code);
    QCoro::Task<std::vector<ComboVariationModel>> getComboVariations();
    QCoro::Task<std::vector<ProductLocationModel>> getProductLocations();
    // The variation, its listed product and (when `withUnits`) the product's
    // units in one store call; none when the variation is unknown.
    QCoro::Task<std::optional<VariationEntry>> getVariationEntry(long long variationId, bool withUnits);
    // None when the variation is unknown or its product is not listed (inactive,
    // not for selling or not at the selected location).
    QCoro::Task<std::optional<ProductWithVariation>>
    getProductAndVariationByVariationId(long long variationId);

    // Downloads the whole catalogue (or the one product) and stores it as
    // the four lists in order. Never throws: the result says what happened.
    QCoro::Task<DownloadResult> getOnlineProducts(std::optional<long long> productId = std::nullopt);
    // The whole catalogue as fetched, nothing stored; empty lists and the
    // error on a failure (also on the console). Never throws.
    QCoro::Task<CatalogueFetch> fetchOnlineProducts();
    // Stores fetched lists as getOnlineProducts does: products, links,
    // variations, combo components (locally in one transaction, the rows
    // before a refusal kept). Locally a link refused because its joined id
    // is taken by another pair is skipped and logged; any other refusal ends
    // the storing (the result carries it).
    QCoro::Task<DownloadResult> storeCatalogue(CatalogueLists lists);

    // Status maps; the local store's errors (a stored id among them) throw.
    QCoro::Task<Json> addProduct(ProductModel product);
    QCoro::Task<Json> addVariation(VariationModel variation);
    QCoro::Task<Json> addComboVariation(ComboVariationModel combo);
    QCoro::Task<Json> addProductLocation(ProductLocationModel link);

    // One link row under a download's link rule: the store's answer, none
    // when the link is skipped with a console line because another pair
    // holds the id it joins to (the local store refuses it, SQL Server
    // answers an error map; both are asked who holds the id). The local
    // store's other refusals throw; SQL Server's come back as its error map.
    QCoro::Task<std::optional<Json>> writeLink(ProductLocationModel link);
    QCoro::Task<std::optional<Json>> writeLink(ComboVariationModel combo);

    // Whether the store holds each record now, asked by their ids after a
    // load: a link counts as held when a row holds the id it joins to,
    // whichever pair that row joins (one whose id another pair holds is
    // skipped on purpose); a link whose ids form no id is not held. Throws
    // when the store cannot be read.
    QCoro::Task<std::vector<bool>> holds(std::vector<CatalogueKey> keys);

    QCoro::Task<bool> updateKitchenId(long long productId, long long kitchenId);
    // The product update map of an edit made on the server.
    QCoro::Task<Json> update(Json productUpdate);
    // Edits the product on the server, then brings the stored copy in line
    // (name, SKU and, for a single product, its prices); the status map of
    // that local update. Throws "Error updating product: " + the cause.
    QCoro::Task<Json> editProduct(long long productId, Json product);

    // The maps the stores take for downloaded records, built from the
    // columns CatalogueColumns describes: for a product 30 keys, flags as 1
    // or 0, the Arabic name (custom field 1) as base64 of its UTF-8 bytes.
    static Json productRowMap(const ProductModel& product);
    static Json variationMap(const VariationModel& variation);
    static Json comboMap(const ComboVariationModel& combo);

private:
    // The four lists in order, counting into `result`; throws at the first
    // refusal that is not a colliding link id.
    QCoro::Task<void> storeInto(CatalogueLists& lists, DownloadResult& result);

    // The store that selectedServer names now.
    CatalogueStore& store();
    // The rule of writeLink over an add already started.
    QCoro::Task<std::optional<Json>> writeLinkRow(CatalogueLink kind, const char* what, long long productId,
                                                  long long otherId, QCoro::Task<Json> adding);

    CatalogueMSSQLStore m_mssql{MSSQLConnection::instance()};
    CatalogueSqliteStore m_sqlite;
    ProductService m_service;
};
