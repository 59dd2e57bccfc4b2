#pragma once

#include "api/waiter_service.h"
#include "controller/download_result.h"
#include "database/mssql/mssql_connection.h"
#include "database/mssql/waiter_mssql.h"
#include "database/sqlite/waiter_sqlite.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Service staff: read from the store that selectedServer names at each call,
// and copied from the back office record by record.
class WaiterController {
public:
    QCoro::Task<std::vector<WaiterModel>> getWaiters(std::optional<long long> waiterId = std::nullopt);
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlineWaiters();
    QCoro::Task<Json> addWaiter(WaiterModel waiter);

private:
    WaiterMSSQL m_mssql{MSSQLConnection::instance()};
    WaiterSqlite m_sqlite;
    WaiterService m_service;
};
