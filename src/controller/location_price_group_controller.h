#pragma once

#include "api/location_price_group_service.h"
#include "controller/download_result.h"
#include "database/mssql/location_price_group_mssql.h"
#include "database/mssql/mssql_connection.h"
#include "database/sqlite/location_price_group_sqlite.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Prices of the types of service per business location: read from the store that selectedServer names at each
// call, and copied from the back office record by record.
class LocationPriceGroupController {
public:
    QCoro::Task<std::vector<LocationPriceGroup>> getLocationPriceGroups();
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlineLocationPriceGroups();
    QCoro::Task<Json> addLocationPriceGroup(LocationPriceGroup group);

private:
    LocationPriceGroupMSSQL m_mssql{MSSQLConnection::instance()};
    LocationPriceGroupSqlite m_sqlite;
    LocationPriceGroupService m_service;
};
