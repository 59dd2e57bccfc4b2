/*
 * Fits CashDrawerMSSQL to the store interface: the history's JSON text goes through
 * MSSQLValues::answerRows, while the insert's task is handed back directly, so its status map
 * reaches the caller unchanged.
 */
#include "database/mssql/cash_drawer_mssql_store.h"

#include "database/mssql/mssql_values.h"

QCoro::Task<Rows> CashDrawerMSSQLStore::getCashDrawers() {
    const std::string text = co_await m_store.getCashDrawers();
    co_return MSSQLValues::answerRows(text);
}

QCoro::Task<Json> CashDrawerMSSQLStore::addCashDrawer(std::string openingDate, std::string openingTime,
                                                      std::optional<std::string> reason,
                                                      std::string username) {
    return m_store.insertCashDrawer(std::move(openingDate), std::move(openingTime), std::move(reason),
                                    std::move(username));
}
