#pragma once

#include "database/database_helper.h"
#include "model/waiter_model.h"

#include <QCoro/QCoroTask>

#include <optional>

// Service staff in the local database.
class WaiterSqlite {
public:
    WaiterSqlite() : m_dbHelper(DatabaseHelper::instance()) {}

    // Every waiter, or the one with that id. The console counts the rows found,
    // never shows them.
    QCoro::Task<Rows> getWaiters(std::optional<long long> waiterId = std::nullopt);
    // The new row id; throws when the insert fails (a stored id included). The
    // staff PIN is not kept; the bank details are kept as JSON text.
    QCoro::Task<long long> insertWaiter(WaiterModel waiter);

private:
    DatabaseHelper& m_dbHelper;
};
