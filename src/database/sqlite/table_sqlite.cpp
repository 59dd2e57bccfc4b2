/*
 * Passes reads and inserts of the table kind to ReferenceSqlite, whose insertRowId gives the row
 * id or throws on failure.
 */
#include "database/sqlite/table_sqlite.h"

#include "database/sqlite/reference_sqlite.h"

QCoro::Task<Rows> TableSqlite::getTables(std::optional<long long> tableId) {
    return ReferenceSqlite::read(m_dbHelper, ReferenceColumns::tables().info, tableId);
}

QCoro::Task<long long> TableSqlite::insertTable(TableModel table) {
    return ReferenceSqlite::insertRowId(m_dbHelper, ReferenceColumns::tables(), std::move(table));
}
