#pragma once

#include "api/brand_service.h"
#include "controller/download_result.h"
#include "database/mssql/brand_mssql.h"
#include "database/mssql/mssql_connection.h"
#include "database/sqlite/brand_sqlite.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Brands: read from the store that selectedServer names at each call,
// and copied from the back office record by record.
class BrandController {
public:
    QCoro::Task<std::vector<BrandModel>> getBrands();
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlineBrands();
    QCoro::Task<Json> addBrand(BrandModel brand);

private:
    BrandMSSQL m_mssql{MSSQLConnection::instance()};
    BrandSqlite m_sqlite;
    BrandService m_service;
};
