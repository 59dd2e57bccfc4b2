#pragma once

#include "database/database_helper.h"
#include "model/table_model.h"

#include <QCoro/QCoroTask>

#include <optional>

// Restaurant tables in the local database.
class TableSqlite {
public:
    TableSqlite() : m_dbHelper(DatabaseHelper::instance()) {}

    // Every table, or the one with that id.
    QCoro::Task<Rows> getTables(std::optional<long long> tableId = std::nullopt);
    // The new row id; throws when the insert fails (a stored id included). A
    // table without a description keeps the empty text.
    QCoro::Task<long long> insertTable(TableModel table);

private:
    DatabaseHelper& m_dbHelper;
};
