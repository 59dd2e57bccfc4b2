/*
 * Runs sale-post writes as steps of one fully synced transaction, so they commit together or not
 * at all, while a read is a single query outside it.
 */
#include "database/sqlite/sale_post_sqlite.h"

QCoro::Task<long long> SalePostSqlite::run(Steps steps, std::optional<ClaimWrite> claim) {
    Database* db = co_await m_dbHelper.database();
    auto work = [steps = std::move(steps), claim = std::move(claim)](SqliteConnection& c) {
        return runSteps(steps, claim, [&c](const Step& step) {
            // The changed-row count is this step's answer to runSteps.
            c.execute(step.sql, step.args);
            return static_cast<long long>(c.changes());
        });
    };
    co_return co_await db->transaction(work, Durability::Full);
}

QCoro::Task<Rows> SalePostSqlite::read(Step step) {
    Database* db = co_await m_dbHelper.database();
    co_return co_await db->rawQuery(step.sql, step.args);
}

std::string SalePostSqlite::claimName(long long sellId) const {
    return ClaimGate::claimName(false, sellId);
}
