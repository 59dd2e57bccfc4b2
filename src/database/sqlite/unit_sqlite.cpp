/*
 * Passes unit reads and inserts to the shared reference routines with the unit columns; the
 * optional id goes through unchanged.
 */
#include "database/sqlite/unit_sqlite.h"

#include "database/sqlite/reference_sqlite.h"

QCoro::Task<Rows> UnitSqlite::getUnits(std::optional<long long> unitId) {
    return ReferenceSqlite::read(m_dbHelper, ReferenceColumns::units().info, unitId);
}

QCoro::Task<long long> UnitSqlite::insertUnit(UnitModel unit) {
    return ReferenceSqlite::insertRowId(m_dbHelper, ReferenceColumns::units(), std::move(unit));
}
