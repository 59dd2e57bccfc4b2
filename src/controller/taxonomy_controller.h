#pragma once

#include "api/taxonomy_service.h"
#include "controller/download_result.h"
#include "database/sqlite/taxonomy_sqlite.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Product categories and their sub-categories: read from the store that selectedServer names at each call,
// and copied from the back office record by record.
class TaxonomyController {
public:
    QCoro::Task<std::vector<TaxonomyModel>> getTaxonomies();
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlineTaxonomies();
    QCoro::Task<Json> addTaxonomy(TaxonomyModel taxonomy);

private:
    // The SQL Server store of this kind is not in the tree yet: until it is,
    // the SQL Server branch reads no rows (as without a connection) and
    // refuses writes (StoreChoice seam).
    TaxonomySqlite m_sqlite;
    TaxonomyService m_service;
};
