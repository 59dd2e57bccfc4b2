#pragma once

#include "api/taxonomy_service.h"
#include "controller/download_result.h"
#include "database/mssql/mssql_connection.h"
#include "database/mssql/taxonomy_mssql.h"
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
    TaxonomyMSSQL m_mssql{MSSQLConnection::instance()};
    TaxonomySqlite m_sqlite;
    TaxonomyService m_service;
};
