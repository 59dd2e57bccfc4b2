/*
 * Lets callers of the CashDrawerStore interface work on the SQL Server history without handling
 * JSON text themselves.
 */
#pragma once

#include "database/cash_drawer_store.h"
#include "database/mssql/cash_drawer_mssql.h"

// CashDrawerMSSQL as a cash-drawer store: its JSON-text history becomes rows.
class CashDrawerMSSQLStore : public CashDrawerStore {
public:
    // The inner store keeps a reference to the connection, so the connection must outlive this
    // object.
    explicit CashDrawerMSSQLStore(MSSQLConnection& connection) : m_store(connection) {}

    QCoro::Task<Rows> getCashDrawers() override;
    QCoro::Task<Json> addCashDrawer(std::string openingDate, std::string openingTime,
                                    std::optional<std::string> reason, std::string username) override;

private:
    CashDrawerMSSQL m_store;
};
