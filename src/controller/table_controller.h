#pragma once

#include "api/table_service.h"
#include "controller/download_result.h"
#include "database/mssql/mssql_connection.h"
#include "database/mssql/table_mssql.h"
#include "database/sqlite/table_sqlite.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Restaurant tables: read from the store that selectedServer names at each call,
// and copied from the back office record by record.
class TableController {
public:
    QCoro::Task<std::vector<TableModel>> getTables(std::optional<long long> tableId = std::nullopt);
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlineTables();
    QCoro::Task<Json> addTable(TableModel table);

private:
    TableMSSQL m_mssql{MSSQLConnection::instance()};
    TableSqlite m_sqlite;
    TableService m_service;
};
