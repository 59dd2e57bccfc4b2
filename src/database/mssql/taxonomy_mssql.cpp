/*
 * Reads and inserts share the taxonomies() description; reading passes no id, so the list is never
 * narrowed to one.
 */
#include "database/mssql/taxonomy_mssql.h"

#include "database/mssql/reference_mssql.h"

QCoro::Task<std::string> TaxonomyMSSQL::getTaxonomies() {
    return ReferenceMSSQL::read(m_connection, ReferenceColumns::taxonomies(), std::nullopt);
}

QCoro::Task<Json> TaxonomyMSSQL::insertTaxonomy(TaxonomyModel taxonomy) {
    return ReferenceMSSQL::insert(m_connection, ReferenceColumns::taxonomies(), taxonomy);
}
