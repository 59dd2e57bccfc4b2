#include "database/sqlite/sale_post_sqlite.h"

void SalePostSqlite::createTable(SqliteConnection& connection) {
    connection.execute(
        "CREATE TABLE IF NOT EXISTS sale_posts (sell_id INTEGER PRIMARY KEY, post_key TEXT NOT "
        "NULL, state INTEGER NOT NULL DEFAULT 0, taken INTEGER NOT NULL DEFAULT 0)");
}

QCoro::Task<int> SalePostSqlite::change(std::string sql, SqlArgs args) {
    Database* db = co_await m_dbHelper.database();
    auto work = [sql = std::move(sql), args = std::move(args)](SqliteConnection& c) {
        c.execute(sql, args);
        return c.changes();
    };
    co_return co_await db->transaction(work, Durability::Full);
}

QCoro::Task<std::optional<SalePostStore::Row>> SalePostSqlite::find(long long sellId) {
    Database* db = co_await m_dbHelper.database();
    const SqlArgs args{sellId};
    const Rows rows = co_await db->rawQuery(findSql, args);
    if (rows.empty())
        co_return std::nullopt;
    co_return rowFrom(rows.front());
}

QCoro::Task<void> SalePostSqlite::start(long long sellId, std::string key) {
    Database* db = co_await m_dbHelper.database();
    auto work = [sellId, key = std::move(key)](SqliteConnection& c) {
        c.execute(startDropSql, SqlArgs{sellId});
        c.execute(startSql, SqlArgs{sellId, key, sellId});
    };
    co_await db->transaction(work, Durability::Full);
}

QCoro::Task<bool> SalePostSqlite::claim(long long sellId, std::string newKey, bool anyway) {
    // Each statement alone decides: the first makes the row already claimed,
    // the second claims a row that is there. Neither reads first.
    // The values are named: GCC 12 cannot keep a braced list across a co_await.
    const SqlArgs first{sellId, newKey, sellId, sellId};
    if (co_await change(firstClaimSql, first) == 1)
        co_return true;
    const SqlArgs args{sellId, sellId};
    co_return co_await change(anyway ? claimAnywaySql : claimSql, args) == 1;
}

QCoro::Task<void> SalePostSqlite::release(long long sellId) {
    const SqlArgs args{sellId};
    co_await change(releaseSql, args);
}

QCoro::Task<void> SalePostSqlite::noteTaken(long long sellId) {
    const SqlArgs args{sellId};
    co_await change(takenSql, args);
}

QCoro::Task<void> SalePostSqlite::drop(long long sellId) {
    const SqlArgs args{sellId};
    co_await change(dropSql, args);
}

QCoro::Task<void> SalePostSqlite::settle(long long sellId, std::string newKey) {
    Database* db = co_await m_dbHelper.database();
    auto work = [sellId, newKey = std::move(newKey)](SqliteConnection& c) {
        c.execute(settleSaleSql, SqlArgs{sellId});
        c.execute(settleNewSql, SqlArgs{sellId, newKey, sellId});
        c.execute(settleSql, SqlArgs{sellId});
    };
    co_await db->transaction(work, Durability::Full);
}

QCoro::Task<void> SalePostSqlite::adopt(long long sellId, Row row) {
    Database* db = co_await m_dbHelper.database();
    auto work = [sellId, row = std::move(row)](SqliteConnection& c) {
        const int state = static_cast<int>(row.state);
        const int taken = row.taken ? 1 : 0;
        c.execute(adoptSql, SqlArgs{sellId, row.key, state, taken, sellId});
        if (row.state != State::free)
            c.execute(adoptStateSql, SqlArgs{state, taken, sellId});
    };
    co_await db->transaction(work, Durability::Full);
}
