/*
 * Lists and inserts product-to-location links through the shared catalogue statements, supplying
 * the SQL, columns and console texts.
 */
#include "database/sqlite/product_location_sqlite.h"

#include "database/schema/catalogue_columns.h"
#include "database/sqlite/catalogue_statements.h"

QCoro::Task<Rows> ProductLocationSqlite::getProductLocations() {
    Database* db = co_await m_dbHelper.database();
    co_return co_await listCatalogueRows(db, "SELECT * FROM product_locations LIMIT 25",
                                         "❌ Error fetching product locations: ");
}

QCoro::Task<long long> ProductLocationSqlite::insertProductLocation(long long productId,
                                                                    long long locationId) {
    Database* db = co_await m_dbHelper.database();
    // The map carries just the two ids. The table's columns complete the row inside
    // insertCatalogueRow, within its try, so a failure to form the joined id is logged before it
    // is thrown on.
    Json link = Json::object();
    link["product_id"] = productId;
    link["location_id"] = locationId;
    const CatalogueInsertTexts texts{
        "📌 Inserting Product Location...", "✅ Product Location Inserted Successfully",
        "❌ Failed to insert product location", "❌ Error while inserting product location: "};
    co_return co_await insertCatalogueRow(db, CatalogueColumns::productLocations(), std::move(link), texts);
}
