/*
 * Declares the SQLite side of the catalogue: the per-table stores are held by value and so live as
 * long as this object, and the inherited interface is answered in one place. Reads give rows,
 * cards or a code match; writes give status maps, a flag or the outcome of a page. The methods are
 * coroutines, so strings, lists and maps are taken by value: a suspended call then owns them and
 * does not refer to a caller's temporary.
 */
#pragma once

#include "database/catalogue_store.h"
#include "database/sqlite/combo_variation_sqlite.h"
#include "database/sqlite/product_location_sqlite.h"
#include "database/sqlite/product_sqlite.h"
#include "database/sqlite/unit_sqlite.h"
#include "database/sqlite/variation_sqlite.h"

// The four local catalogue stores as one catalogue store: their row ids
// become status maps; their refusals are thrown on unchanged.
class CatalogueSqliteStore : public CatalogueStore {
public:
    QCoro::Task<Rows> getProducts(std::optional<long long> productId,
                                  std::optional<long long> limit) override;
    QCoro::Task<std::vector<ProductCardRow>> getProductCards(std::optional<long long> limit,
                                                             std::string holding) override;
    QCoro::Task<Rows> searchProducts(std::optional<long long> brandId, std::optional<long long> categoryId,
                                     std::string query) override;
    // ProductSqlite gives an empty optional for a stopped search, while an empty list means that
    // nothing matched or that the query failed and was logged.
    QCoro::Task<std::optional<Rows>> searchProducts(std::optional<long long> brandId,
                                                    std::optional<long long> categoryId, std::string query,
                                                    std::stop_token stop) override;
    QCoro::Task<CodeMatch> findByCode(std::optional<long long> categoryId, std::string code) override;
    QCoro::Task<Rows> getVariations(std::optional<long long> productId, std::optional<long long> variationId,
                                    std::optional<std::string> subSku) override;
    // ProductSqlite splits the ids into runs and appends the results, so the listing's order holds
    // within a run but not across runs.
    QCoro::Task<Rows> getProductsOf(std::vector<long long> productIds) override;
    QCoro::Task<Rows> getVariationsOf(std::vector<long long> productIds) override;
    QCoro::Task<Rows> getComboVariations() override;
    QCoro::Task<Rows> getProductLocations() override;

    QCoro::Task<Json> addProduct(Json product) override;
    QCoro::Task<Json> addVariation(Json variation) override;
    QCoro::Task<Json> addComboVariation(Json combo) override;
    QCoro::Task<Json> addProductLocation(long long productId, long long locationId) override;
    QCoro::Task<std::optional<std::pair<long long, long long>>>
    linkHolder(CatalogueLink link, long long productId, long long otherId) override;

    QCoro::Task<Rows> heldRows(CatalogueTable table, std::vector<long long> ids) override;

    // ProductSqlite writes products, locations, variations and combos in that order and stops at
    // the first refusal it cannot skip. Rows before it stay stored, and the refusal travels in the
    // outcome, so a caller must look there too.
    QCoro::Task<CataloguePageOutcome> insertPage(CataloguePage page) override;
    // ProductSqlite gives true or throws; an id that matches no row is thrown as well.
    QCoro::Task<bool> updateKitchen(long long productId, long long kitchenId) override;
    QCoro::Task<Json> updateProduct(Json edit) override;

protected:
    QCoro::Task<Rows> getUnits(std::optional<long long> unitId) override;

private:
    ProductSqlite m_products;
    VariationSqlite m_variations;
    ComboVariationSqlite m_combos;
    ProductLocationSqlite m_locations;
    UnitSqlite m_units;
};
