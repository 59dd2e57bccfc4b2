/*
 * Passes waiter reads and inserts to the shared reference routines with the waiter columns; the
 * model is moved in, not copied.
 */
#include "database/sqlite/waiter_sqlite.h"

#include "database/sqlite/reference_sqlite.h"

QCoro::Task<Rows> WaiterSqlite::getWaiters(std::optional<long long> waiterId) {
    return ReferenceSqlite::read(m_dbHelper, ReferenceColumns::waiters().info, waiterId);
}

QCoro::Task<long long> WaiterSqlite::insertWaiter(WaiterModel waiter) {
    return ReferenceSqlite::insertRowId(m_dbHelper, ReferenceColumns::waiters(), std::move(waiter));
}
