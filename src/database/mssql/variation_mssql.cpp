/*
 * Builds the SELECTs for product variations and passes them to MssqlStatements::read() with the
 * columns to decode, while inserts go through insertCatalogueMssqlRow(). Both directions take
 * their columns from CatalogueColumns::variations(), so a column marked base64OnServer there is
 * also decoded on reading.
 */
#include "database/mssql/variation_mssql.h"

#include "database/mssql/catalogue_mssql.h"
#include "database/mssql/mssql_statements.h"
#include "database/schema/catalogue_columns.h"
#include "database/schema/product_queries.h"

namespace {

// The columns the server keeps in base64.
std::vector<std::string> encodedColumns() {
    std::vector<std::string> encoded;
    for (const ColumnDescription& column : CatalogueColumns::variations().columns())
        if (column.base64OnServer)
            encoded.push_back(column.name);
    return encoded;
}

} // namespace

// The placeholders and the arguments come from the same vector, so their counts match: ids {4, 9}
// ask for two placeholders and bind 4, then 9.
QCoro::Task<std::string> VariationMSSQL::getVariationsOf(std::vector<long long> productIds) {
    MssqlStatement statement{"SELECT * FROM product_variations WHERE product_id" +
                                 ProductQueries::placeholders(productIds.size()),
                             SqlArgs(productIds.begin(), productIds.end())};
    MssqlStatements::ReadTexts texts;
    texts.errorPrefix = "❌ Error fetching variations: ";
    return MssqlStatements::read(m_connection, std::move(statement), std::move(texts), encodedColumns());
}

// The first id given wins and the rest are ignored: product 5 with variation 9 runs "product_id =
// ?" with 5 alone.
QCoro::Task<std::string> VariationMSSQL::getVariations(std::optional<long long> productId,
                                                       std::optional<long long> variationId,
                                                       std::optional<std::string> subSku) {
    // The text ends in WHERE, so each branch below must add exactly one condition and one
    // argument.
    MssqlStatement statement{"SELECT * FROM product_variations WHERE ", {}};
    if (productId) {
        statement.sql += "product_id = ?";
        statement.args.emplace_back(*productId);
    } else if (variationId) {
        statement.sql += "variation_id = ?";
        statement.args.emplace_back(*variationId);
    } else {
        statement.sql += "sub_sku = ?";
        // With no filter at all a JSON null is bound rather than the condition left out, so the
        // call does not turn into a read of the whole table.
        statement.args.push_back(subSku ? Json(*subSku) : Json());
    }
    MssqlStatements::ReadTexts texts;
    texts.errorPrefix = "❌ Error fetching variations: ";
    return MssqlStatements::read(m_connection, std::move(statement), std::move(texts), encodedColumns());
}

QCoro::Task<Json> VariationMSSQL::insertVariation(Json variation) {
    const CatalogueMssqlTexts texts{"📌 Inserting Variation...", "✅ Variation Inserted Successfully",
                                    "Variation inserted successfully", "❌ Error while inserting variation: "};
    return insertCatalogueMssqlRow(m_connection, CatalogueColumns::variations(), std::move(variation), texts);
}
