#pragma once

#include "api/type_of_service_service.h"
#include "controller/download_result.h"
#include "database/mssql/mssql_connection.h"
#include "database/mssql/type_of_service_mssql.h"
#include "database/sqlite/type_of_service_sqlite.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Types of service: read from the store that selectedServer names at each call,
// and copied from the back office record by record.
class TypeOfServiceController {
public:
    QCoro::Task<std::vector<TypeOfService>> getTypesOfService(std::optional<long long> id = std::nullopt);
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlineTypesOfService();
    QCoro::Task<Json> addTypeOfService(TypeOfService service);

private:
    TypeOfServiceMSSQL m_mssql{MSSQLConnection::instance()};
    TypeOfServiceSqlite m_sqlite;
    TypeOfServiceService m_service;
};
