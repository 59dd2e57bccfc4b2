#pragma once

#include "database/database_helper.h"
#include "database/table_delete_service.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

// Empties a table of the local schema by name (the load-data screens' "Delete All").
class SqliteService : public TableDeleteService {
public:
    SqliteService() : m_dbHelper(DatabaseHelper::instance()) {}

    // Status map: "success" when rows were deleted, "error" when the table was
    // empty, was no table of the schema, or the statement failed.
    QCoro::Task<Json> deleteSqlite(std::string table);
    QCoro::Task<Json> deleteTable(std::string table) override { return deleteSqlite(std::move(table)); }
    QCoro::Task<TableDeletion> emptyTable(std::string table) override;
    QCoro::Task<StoredSalesCount> countSales() override;

private:
    DatabaseHelper& m_dbHelper;
};
