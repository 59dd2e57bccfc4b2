/*
 * Reads and inserts both go through ReferenceMSSQL with the same tables() description, so a change
 * there affects both.
 */
#include "database/mssql/table_mssql.h"

#include "database/mssql/reference_mssql.h"

QCoro::Task<std::string> TableMSSQL::getTables(std::optional<long long> tableId) {
    return ReferenceMSSQL::read(m_connection, ReferenceColumns::tables(), tableId);
}

QCoro::Task<Json> TableMSSQL::insertTable(TableModel table) {
    return ReferenceMSSQL::insert(m_connection, ReferenceColumns::tables(), table);
}
