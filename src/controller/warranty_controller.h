#pragma once

#include "api/warranty_service.h"
#include "controller/download_result.h"
#include "database/mssql/mssql_connection.h"
#include "database/mssql/warranty_mssql.h"
#include "database/sqlite/warranty_sqlite.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Warranties (kept under the server's id): read from the store that selectedServer names at each call,
// and copied from the back office record by record.
class WarrantyController {
public:
    QCoro::Task<std::vector<WarrantyModel>> getWarranties(std::optional<long long> id = std::nullopt);
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlineWarranties();
    QCoro::Task<Json> addWarranty(WarrantyModel warranty);

private:
    WarrantyMSSQL m_mssql{MSSQLConnection::instance()};
    WarrantySqlite m_sqlite;
    WarrantyService m_service;
};
