/*
 * Reads and inserts waiters through the shared ReferenceMSSQL functions, with the waiters() column
 * description deciding the columns for both.
 */
#include "database/mssql/waiter_mssql.h"

#include "database/mssql/reference_mssql.h"

QCoro::Task<std::string> WaiterMSSQL::getWaiters(std::optional<long long> waiterId) {
    return ReferenceMSSQL::read(m_connection, ReferenceColumns::waiters(), waiterId);
}

QCoro::Task<Json> WaiterMSSQL::insertWaiter(WaiterModel waiter) {
    return ReferenceMSSQL::insert(m_connection, ReferenceColumns::waiters(), waiter);
}
