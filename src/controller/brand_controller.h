#pragma once

#include "api/brand_service.h"
#include "controller/download_result.h"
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
    // The SQL Server store of this kind is not in the tree yet: until it is,
    // the SQL Server branch reads no rows (as without a connection) and
    // refuses writes (StoreChoice seam).
    BrandSqlite m_sqlite;
    BrandService m_service;
};
