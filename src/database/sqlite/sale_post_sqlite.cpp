#include "database/sqlite/sale_post_sqlite.h"

QCoro::Task<long long> SalePostSqlite::run(Steps steps) {
    Database* db = co_await m_dbHelper.database();
    auto work = [steps = std::move(steps)](SqliteConnection& c) {
        long long changed = 0;
        for (const Step& step : steps) {
            c.execute(step.sql, step.args);
            changed = c.changes();
        }
        return changed;
    };
    co_return co_await db->transaction(work, Durability::Full);
}

QCoro::Task<Rows> SalePostSqlite::read(Step step) {
    Database* db = co_await m_dbHelper.database();
    co_return co_await db->rawQuery(step.sql, step.args);
}
