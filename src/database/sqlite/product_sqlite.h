#pragma once

#include "database/catalogue_page.h"
#include "database/catalogue_store.h"
#include "database/database_helper.h"
#include "database/sqlite/product_search_index.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

// The products table: the listing and ranked search of the terminal's
// location (setting selected_location_id), inserts and the edits the back
// office and the load-data screen make.
class ProductSqlite {
public:
    ProductSqlite() : ProductSqlite(ProductSearchIndex::candidateCap) {}
    // `narrowingCap`: the search index's candidates from which on a search
    // reads the catalogue with the plain statement instead.
    explicit ProductSqlite(long long narrowingCap)
        : m_dbHelper(DatabaseHelper::instance()), m_narrowingCap(narrowingCap) {}

    // Active, sellable products linked to the selected location, ordered by
    // name (byte order); only the one product when an id is given, at most
    // `limit` rows when given. Empty on an error.
    QCoro::Task<Rows> getProducts(std::optional<long long> productId = std::nullopt,
                                  std::optional<long long> limit = std::nullopt);
    // Its statement: the location's id, the product id when `byId`, then the
    // limit when `limited`. Limited, it walks the name index and stops.
    static std::string productsStatement(bool byId, bool limited);

    // The listing's id, name and SKU as plain rows, the first `limit` when
    // given (a few rows, not the catalogue: the name index gives the order),
    // only those whose name or SKU holds `holding` (folded) unless it is
    // empty. Empty on an error.
    QCoro::Task<std::vector<ProductCardRow>> getProductCards(std::optional<long long> limit,
                                                             std::string holding = {});
    // Its statement: the location's id, the folded text twice when
    // `holding`, then the limit when `limited`.
    static std::string productCardsStatement(bool limited, bool holding = false);

    // The same listing for the products among the ids, read a few hundred
    // ids per statement. Empty on an error.
    QCoro::Task<Rows> getProductsOf(std::vector<long long> productIds);

    // At most 25 matches of the lower-cased query in name or SKU: an equal
    // SKU first, then names beginning with the query, then the rest, each by
    // name (equal names by id). A typed % or _ means itself. Texts of three
    // characters or more take their candidates from ProductSearchIndex
    // while it finds fewer than the narrowing cap. Empty on an error.
    QCoro::Task<Rows> searchProducts(std::optional<long long> brandId, std::optional<long long> categoryId,
                                     std::string query);
    // The same search, none (not an empty list) once `stop` is requested:
    // a search whose text is outdated gives way to the next job at once.
    QCoro::Task<std::optional<Rows>> searchProducts(std::optional<long long> brandId,
                                                    std::optional<long long> categoryId, std::string query,
                                                    std::stop_token stop);

    struct Statement {
        std::string sql;
        SqlArgs args;
    };
    // The search's statement and its values (the limit last), `narrowed`
    // through the search index or plain; both give the same rows.
    static Statement searchStatement(const Json& location, std::optional<long long> brandId,
                                     std::optional<long long> categoryId, const std::string& query,
                                     bool narrowed);

    // The rows of the equal SKU and of the names that begin with the text,
    // by their indexes, in the search's order (at most 25); none for a text
    // with too many ASCII letters to spell its name ranges. When it fills
    // the 25 rows they are the search's answer, at the cost of the ranges
    // alone where the plain statement reads the catalogue (a text of one or
    // two characters, or one with too many candidates to narrow).
    static std::optional<Statement> prefixStatement(const Json& location, std::optional<long long> brandId,
                                                    std::optional<long long> categoryId,
                                                    const std::string& query);

    // The new row id; throws (an SqlError for an id that exists).
    QCoro::Task<long long> insertProduct(Json product);

    // True when the product's kitchen id was set; throws when no row has the id.
    QCoro::Task<bool> updateKitchen(long long productId, long long kitchenId);

    // Name and SKU of the product and, for a "single" product, the prices of
    // its variation, from the edit map (id, name, sku, single_dpp, single_dsp).
    // A status map.
    QCoro::Task<Json> updateProduct(Json edit);

    // A downloaded page in one job and one transaction, row by row as the
    // single inserts write them, up to the first refused row. A link whose
    // joined id another pair holds is skipped (a console line) instead.
    // Throws only when the page cannot be begun or committed.
    QCoro::Task<CataloguePageOutcome> insertCataloguePage(CataloguePage page);

private:
    DatabaseHelper& m_dbHelper;
    long long m_narrowingCap;
};
