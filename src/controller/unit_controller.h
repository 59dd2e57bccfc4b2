#pragma once

#include "api/unit_service.h"
#include "controller/download_result.h"
#include "database/mssql/mssql_connection.h"
#include "database/mssql/unit_mssql.h"
#include "database/sqlite/unit_sqlite.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Units (a unit id also gives the units based on it): read from the store that selectedServer names at each
// call, and copied from the back office record by record.
class UnitController {
public:
    QCoro::Task<std::vector<UnitModel>> getUnits(std::optional<long long> unitId = std::nullopt);
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlineUnits();
    QCoro::Task<Json> addUnit(UnitModel unit);

private:
    UnitMSSQL m_mssql{MSSQLConnection::instance()};
    UnitSqlite m_sqlite;
    UnitService m_service;
};
