/*
 * Reads and inserts brands through the shared reference helpers, given the brand columns; nullopt
 * asks for every row.
 */
#include "database/sqlite/brand_sqlite.h"

#include "database/sqlite/reference_sqlite.h"

QCoro::Task<Rows> BrandSqlite::getBrands() {
    return ReferenceSqlite::read(m_dbHelper, ReferenceColumns::brands().info, std::nullopt);
}

QCoro::Task<long long> BrandSqlite::insertBrand(BrandModel brand) {
    return ReferenceSqlite::insertRowId(m_dbHelper, ReferenceColumns::brands(), std::move(brand));
}
