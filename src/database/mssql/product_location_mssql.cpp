/*
 * Reads and adds the links between products and locations: the read is a plain select run through
 * the shared statement helper, the insert hands a two-field row to the catalogue insert.
 */
#include "database/mssql/product_location_mssql.h"

#include "database/mssql/catalogue_mssql.h"
#include "database/mssql/mssql_statements.h"
#include "database/schema/catalogue_columns.h"

QCoro::Task<std::string> ProductLocationMSSQL::getProductLocations() {
    MssqlStatements::ReadTexts texts;
    texts.errorPrefix = "❌ Error fetching product locations: ";
    return MssqlStatements::read(m_connection, MssqlStatement{"SELECT * FROM product_locations", {}},
                                 std::move(texts));
}

QCoro::Task<Json> ProductLocationMSSQL::insertProductLocation(long long productId, long long locationId) {
    const CatalogueMssqlTexts texts{
        "📌 Inserting Product Location...", "✅ Product Location Inserted Successfully",
        "Product location inserted successfully", "❌ Error while inserting product location: "};
    // The row holds just the two ids; the link id it is stored under is not set at this level.
    Json link = Json::object();
    link["product_id"] = productId;
    link["location_id"] = locationId;
    return insertCatalogueMssqlRow(m_connection, CatalogueColumns::productLocations(), std::move(link),
                                   texts);
}
