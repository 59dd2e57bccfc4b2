/*
 * Passes warranty reads and inserts to the shared reference routines with the warranty columns,
 * returning their tasks to the caller without awaiting them.
 */
#include "database/sqlite/warranty_sqlite.h"

#include "database/sqlite/reference_sqlite.h"

QCoro::Task<Rows> WarrantySqlite::getWarranties(std::optional<long long> id) {
    return ReferenceSqlite::read(m_dbHelper, ReferenceColumns::warranties().info, id);
}

QCoro::Task<long long> WarrantySqlite::insertWarranty(WarrantyModel warranty) {
    return ReferenceSqlite::insertRowId(m_dbHelper, ReferenceColumns::warranties(), std::move(warranty));
}
