#pragma once

#include "database/database_helper.h"
#include "database/sale_post_store.h"

// The sale posts of the local store. Several processes may share one data
// folder: the claim is one statement, and SQLite runs one writer at a time.
// Writes commit with full sync, as the sales do.
class SalePostSqlite : public SalePostStore {
public:
    SalePostSqlite() : m_dbHelper(DatabaseHelper::instance()) {}

    QCoro::Task<std::optional<Row>> find(long long sellId) override;
    QCoro::Task<void> start(long long sellId, std::string key) override;
    QCoro::Task<bool> claim(long long sellId, std::string newKey, bool anyway) override;
    QCoro::Task<void> release(long long sellId) override;
    QCoro::Task<void> noteTaken(long long sellId) override;
    QCoro::Task<void> drop(long long sellId) override;
    QCoro::Task<void> settle(long long sellId, std::string newKey) override;
    QCoro::Task<void> adopt(long long sellId, Row row) override;

    // Makes the table where it is missing (the file's own tables untouched).
    static void createTable(SqliteConnection& connection);

private:
    QCoro::Task<int> change(std::string sql, SqlArgs args);

    DatabaseHelper& m_dbHelper;
};
