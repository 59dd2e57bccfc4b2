/*
 * Fetches table records by handing the tables source to ReferenceFetch::records.
 */
#include "api/table_service.h"

#include "api/reference_fetch.h"

QCoro::Task<std::vector<TableModel>> TableService::fetchTables() {
    return ReferenceFetch::records<TableModel>(ReferenceFetch::tables);
}
