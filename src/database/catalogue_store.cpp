/*
 * Holds the catalogue steps that do not depend on the kind of store, built on the virtual reads
 * that each store supplies. A variation entry is gathered by up to three awaited reads in a row,
 * each needing an id from the row before, so a read that finds nothing ends the chain and leaves
 * the later lists empty.
 */
#include "database/catalogue_store.h"

#include "database/schema/product_queries.h"
#include "model/read_rules.h"

QCoro::Task<VariationEntryRows> CatalogueStore::getVariationEntry(long long variationId, bool withUnits) {
    VariationEntryRows entry;
    entry.variation = co_await getVariations(std::nullopt, variationId, std::nullopt);
    if (entry.variation.empty())
        co_return entry;
    const long long productId = ReadRules::intOr(entry.variation.front(), "product_id", 0);
    entry.product = co_await getProducts(productId, 1);
    if (!withUnits || entry.product.empty())
        co_return entry;
    // A product without a unit reads every unit, as unit 0 always has.
    const long long unitId = ReadRules::intOr(entry.product.front(), "unit_id", 0);
    entry.units = co_await getUnits(unitId == 0 ? std::nullopt : std::optional<long long>(unitId));
    co_return entry;
}

// Ignores the stop token and runs the search through, so the result always holds rows, even if
// none matched; a store that can stop overrides this.
QCoro::Task<std::optional<Rows>> CatalogueStore::searchProducts(std::optional<long long> brandId,
                                                                std::optional<long long> categoryId,
                                                                std::string query, std::stop_token) {
    co_return co_await searchProducts(brandId, categoryId, std::move(query));
}

std::string CatalogueStore::heldStatement(CatalogueTable table, size_t idCount) {
    // Each text names columns and table together, so the id filter can follow any of them: links
    // give "SELECT id, product_id, location_id FROM product_locations WHERE id" and then the
    // placeholders.
    const char* columns = "id FROM products";
    switch (table) {
    case CatalogueTable::Products:
        break;
    case CatalogueTable::Variations:
        columns = "id FROM product_variations";
        break;
    case CatalogueTable::ProductLocations:
        columns = "id, product_id, location_id FROM product_locations";
        break;
    case CatalogueTable::ComboVariations:
        columns = "id, product_id, variation_id FROM combo_variations";
        break;
    }
    return std::string("SELECT ") + columns + " WHERE id" + ProductQueries::placeholders(idCount);
}
