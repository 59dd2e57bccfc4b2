/*
 * Puts the SQL Server classes for products, variations, combos, locations and units behind the one
 * CatalogueStore interface. The constructor hands them a single MSSQLConnection and the store
 * keeps a reference to it as well, so their work shares one session and one job queue. Operations
 * are tasks to be awaited: list reads answer Rows or card rows, the add operations answer Json.
 * The connection belongs to the caller and has to outlive the store and its unfinished tasks.
 */
#pragma once

#include "database/catalogue_store.h"
#include "database/mssql/combo_variation_mssql.h"
#include "database/mssql/product_location_mssql.h"
#include "database/mssql/product_mssql.h"
#include "database/mssql/unit_mssql.h"
#include "database/mssql/variation_mssql.h"

// The four SQL Server catalogue stores as one catalogue store: their JSON-text
// reads become rows; their writes answer their own status maps.
class CatalogueMSSQLStore : public CatalogueStore {
public:
    // Explicit, so a connection is not silently turned into a store where a CatalogueStore is
    // expected.
    explicit CatalogueMSSQLStore(MSSQLConnection& connection)
        : m_products(connection), m_variations(connection), m_combos(connection), m_locations(connection),
          m_units(connection), m_connection(connection) {}

    QCoro::Task<Rows> getProducts(std::optional<long long> productId,
                                  std::optional<long long> limit) override;
    QCoro::Task<std::vector<ProductCardRow>> getProductCards(std::optional<long long> limit,
                                                             std::string holding) override;
    // Runs every search through: a stop asked for is not heeded here.
    using CatalogueStore::searchProducts;
    // Declaring this overload would by itself hide the base class's other searchProducts
    // overloads; the using declaration above keeps them callable on this type.
    QCoro::Task<Rows> searchProducts(std::optional<long long> brandId, std::optional<long long> categoryId,
                                     std::string query) override;
    QCoro::Task<CodeMatch> findByCode(std::optional<long long> categoryId, std::string code) override;
    QCoro::Task<Rows> getVariations(std::optional<long long> productId, std::optional<long long> variationId,
                                    std::optional<std::string> subSku) override;
    // The ids are taken by value, so a task that suspends does not depend on the caller's vector
    // staying alive.
    QCoro::Task<Rows> getProductsOf(std::vector<long long> productIds) override;
    QCoro::Task<Rows> getVariationsOf(std::vector<long long> productIds) override;
    QCoro::Task<Rows> getComboVariations() override;
    QCoro::Task<Rows> getProductLocations() override;

    QCoro::Task<Json> addProduct(Json product) override;
    QCoro::Task<Json> addVariation(Json variation) override;
    QCoro::Task<Json> addComboVariation(Json combo) override;
    QCoro::Task<Json> addProductLocation(long long productId, long long locationId) override;
    // None also when the store cannot be read.
    QCoro::Task<std::optional<std::pair<long long, long long>>>
    linkHolder(CatalogueLink link, long long productId, long long otherId) override;
    QCoro::Task<Rows> heldRows(CatalogueTable table, std::vector<long long> ids) override;

    QCoro::Task<CataloguePageOutcome> insertPage(CataloguePage page) override;
    QCoro::Task<bool> updateKitchen(long long productId, long long kitchenId) override;
    QCoro::Task<Json> updateProduct(Json edit) override;

protected:
    // Protected here: outside code holding this type cannot call it directly, while the base class
    // can still reach it through the virtual call.
    QCoro::Task<Rows> getUnits(std::optional<long long> unitId) override;

private:
    ProductMSSQL m_products;
    VariationMSSQL m_variations;
    ComboVariationMSSQL m_combos;
    ProductLocationMSSQL m_locations;
    UnitMSSQL m_units;
    // Not owned. As a reference it cannot be pointed at another connection later, which also
    // leaves the store without copy assignment.
    MSSQLConnection& m_connection;
};
