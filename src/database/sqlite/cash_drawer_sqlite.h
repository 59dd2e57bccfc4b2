#pragma once

#include "database/cash_drawer_store.h"
#include "database/database_helper.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// The local history of cash-drawer openings (cash_drawer_history).
class CashDrawerSqlite : public CashDrawerStore {
public:
    CashDrawerSqlite() : m_dbHelper(DatabaseHelper::instance()) {}

    // Every row, in the database's own order; empty on an error.
    QCoro::Task<Rows> getCashDrawers() override;

    // Stores one opening (no reason is stored as the empty text) with
    // created_at the local time now, committed with full sync. Gives the new
    // row id; throws on failure.
    QCoro::Task<long long> insertCashDrawer(std::string openingDate, std::string openingTime,
                                            std::optional<std::string> reason, std::string username);
    // insertCashDrawer, then {"status": "success", "message": "Record
    // inserted locally"}; throws on failure.
    QCoro::Task<Json> addCashDrawer(std::string openingDate, std::string openingTime,
                                    std::optional<std::string> reason, std::string username) override;

private:
    DatabaseHelper& m_dbHelper;
};
