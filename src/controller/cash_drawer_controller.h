#pragma once

#include "api/cash_drawer_service.h"
#include "database/cash_drawer_store.h"
#include "database/mssql/cash_drawer_mssql_store.h"
#include "database/mssql/mssql_connection.h"
#include "database/sqlite/cash_drawer_sqlite.h"
#include "helpers/json.h"
#include "model/cash_drawer_model.h"

#include <QCoro/QCoroTask>

#include <vector>

// Records openings of the cash drawer outside a sale, in the chosen store
// and then on the back office, and reads the history back.
class CashDrawerController {
public:
    // The history of the chosen store in the store's order. A row the record
    // reader rejects fails the whole call (it throws).
    QCoro::Task<std::vector<CashDrawerModel>> getCashDrawers();

    // Stores the opening, then posts it: {"status": "success", "message":
    // "Local + Online Insert Success", "online": the client's status map}
    // (the outer status stays "success" whatever the server said); the
    // store's error map when the local insert was refused; "partial" when the
    // client could not even read the credentials. A failing local SQLite
    // insert throws; SQL Server's refusal is its error map.
    QCoro::Task<Json> addCashDrawer(CashDrawerModel drawer);

private:
    // The store that selectedServer names now.
    CashDrawerStore& store();

    CashDrawerMSSQLStore m_mssql{MSSQLConnection::instance()};
    CashDrawerSqlite m_sqlite;
    CashDrawerService m_service;
};
