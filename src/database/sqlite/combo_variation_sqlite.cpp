/*
 * Names the table, columns and console texts for combo variations and leaves the work to the
 * shared catalogue statements, which log each call.
 */
#include "database/sqlite/combo_variation_sqlite.h"

#include "database/schema/catalogue_columns.h"
#include "database/sqlite/catalogue_statements.h"

QCoro::Task<Rows> ComboVariationSqlite::getComboVariations() {
    Database* db = co_await m_dbHelper.database();
    co_return co_await listCatalogueRows(db, "SELECT * FROM combo_variations",
                                         "❌ Error fetching combo variations: ");
}

QCoro::Task<long long> ComboVariationSqlite::insertComboVariation(Json combo) {
    Database* db = co_await m_dbHelper.database();
    // The struct holds bare pointers, so the texts must outlive the suspended insert; string
    // literals do.
    const CatalogueInsertTexts texts{
        "📌 Inserting Combo Variation...", "✅ Combo Variation Inserted Successfully",
        "❌ Failed to insert combo variation", "❌ Error while inserting combo variation: "};
    co_return co_await insertCatalogueRow(db, CatalogueColumns::comboVariations(), std::move(combo), texts);
}
