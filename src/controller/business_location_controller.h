#pragma once

#include "api/business_location_service.h"
#include "controller/download_result.h"
#include "database/mssql/business_location_mssql.h"
#include "database/mssql/mssql_connection.h"
#include "database/sqlite/business_location_sqlite.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Business locations: read from the store that selectedServer names at each call,
// and copied from the back office record by record.
class BusinessLocationController {
public:
    QCoro::Task<std::vector<BusinessLocation>>
    getBusinessLocations(std::optional<long long> id = std::nullopt);
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlineBusinessLocations();
    QCoro::Task<Json> addBusinessLocation(BusinessLocation location);

private:
    BusinessLocationMSSQL m_mssql{MSSQLConnection::instance()};
    BusinessLocationSqlite m_sqlite;
    BusinessLocationService m_service;
};
