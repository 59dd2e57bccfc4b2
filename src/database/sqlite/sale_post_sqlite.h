#pragma once

#include "database/database_helper.h"
#include "database/sale_post_table.h"

// The sale posts of the local store. Several processes may share one data
// folder: the claim is one statement, and SQLite runs one writer at a time.
// Writes commit with full sync, as the sales do. The file gets the table,
// and any column it lacks, where it gets its other tables.
class SalePostSqlite : public SalePostTable {
public:
    SalePostSqlite() : m_dbHelper(DatabaseHelper::instance()) {}

protected:
    QCoro::Task<long long> run(Steps steps, std::optional<ClaimWrite> claim) override;
    QCoro::Task<Rows> read(Step step) override;
    std::string claimName(long long sellId) const override;

private:
    DatabaseHelper& m_dbHelper;
};
