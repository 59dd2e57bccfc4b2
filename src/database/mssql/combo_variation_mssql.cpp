/*
 * Reads and inserts rows of combo products by handing statement, column list and message texts to
 * the shared SQL Server helpers. Both methods return the helper's task directly, without awaiting
 * it, so connection checks and error handling happen in the helpers.
 */
#include "database/mssql/combo_variation_mssql.h"

#include "database/mssql/catalogue_mssql.h"
#include "database/mssql/mssql_statements.h"
#include "database/schema/catalogue_columns.h"

QCoro::Task<std::string> ComboVariationMSSQL::getComboVariations() {
    MssqlStatements::ReadTexts texts;
    texts.errorPrefix = "❌ Error fetching combo variations: ";
    return MssqlStatements::read(m_connection, MssqlStatement{"SELECT * FROM combo_variations", {}},
                                 std::move(texts));
}

QCoro::Task<Json> ComboVariationMSSQL::insertComboVariation(Json combo) {
    // The console shows the link id alone before the statement.
    const CatalogueMssqlTexts texts{"", "✅ Combo Variation Inserted Successfully",
                                    "Combo variation inserted successfully",
                                    "❌ Error while inserting combo variation: "};
    // The column list comes from the shared schema, so a column added there needs no change in
    // this method.
    return insertCatalogueMssqlRow(m_connection, CatalogueColumns::comboVariations(), std::move(combo),
                                   texts);
}
