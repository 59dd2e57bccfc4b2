#pragma once

#include "database/mssql/mssql_connection.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

// The products table in the SQL Server database: the listing and ranked
// search of the terminal's location (setting selected_location_id, read
// before the connected-flag test), inserts and the edits of the back office
// and the load-data screen. Never throws.
class ProductMSSQL {
public:
    explicit ProductMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    // Active, sellable products linked to the selected location, ordered by
    // name in the database's collation; only the one product when an id is
    // given, the first `limit` rows when given. JSON text, "" when none.
    QCoro::Task<std::string> getProducts(std::optional<long long> productId = std::nullopt,
                                         std::optional<long long> limit = std::nullopt);

    // The listing's id, name and SKU, the first `limit` rows when given,
    // only those whose name or SKU holds `holding` (in the collation) unless
    // it is empty.
    QCoro::Task<std::string> getProductCards(std::optional<long long> limit, std::string holding = {});
    // The same listing for the products among the ids (at most
    // ProductQueries::idsPerStatement of them). JSON text, "" when none.

    QCoro::Task<std::string> getProductsOf(std::vector<long long> productIds);

    // The first 25 matches of the lower-cased query in name or SKU: an equal
    // SKU first, then names beginning with it, then the rest, each by name.
    QCoro::Task<std::string> searchProducts(std::optional<long long> brandId,
                                            std::optional<long long> categoryId, std::string query);

    // A status map; dates from the database's clock; an id that exists is refused.
    QCoro::Task<Json> insertProduct(Json product);

    // True when the statement ran (also when no row has the id).
    QCoro::Task<bool> updateKitchen(long long productId, long long kitchenId);

    // Name and SKU of the product and, for a "single" product (a NULL type
    // counts as single), the prices of its variation, from the edit map (id,
    // name, sku, single_dpp, single_dsp). A status map.
    QCoro::Task<Json> updateProduct(Json edit);

    // The text as a JSON list; an empty list (and a console line) when it is none.
    static Json _parseJson(const std::string& text);

private:
    MSSQLConnection& m_connection;
};
