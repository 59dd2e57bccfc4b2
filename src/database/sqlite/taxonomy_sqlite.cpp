/*
 * Hands category reads and inserts to the shared reference routines with this table's columns; a
 * read passes no id, so nothing is filtered.
 */
#include "database/sqlite/taxonomy_sqlite.h"

#include "database/sqlite/reference_sqlite.h"

QCoro::Task<Rows> TaxonomySqlite::getTaxonomies() {
    return ReferenceSqlite::read(m_dbHelper, ReferenceColumns::taxonomies().info, std::nullopt);
}

QCoro::Task<Json> TaxonomySqlite::insertTaxonomy(TaxonomyModel taxonomy) {
    return ReferenceSqlite::insertStatus(m_dbHelper, ReferenceColumns::taxonomies(), std::move(taxonomy));
}
