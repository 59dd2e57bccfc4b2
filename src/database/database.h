#pragma once

#include "database/database_worker.h"
#include "database/sqlite_connection.h"

#include <memory>
#include <string>

// The open database handle that every SQLite store awaits. Each operation runs
// on the database worker; the awaiting coroutine resumes on its own thread.
class Database {
public:
    explicit Database(std::unique_ptr<SqliteConnection> connection);
    ~Database();

    DbCall<void> execute(std::string sql, SqlArgs args = {});
    DbCall<Rows> rawQuery(std::string sql, SqlArgs args = {});
    DbCall<Rows> query(std::string table, std::vector<std::string> columns = {}, std::string where = {},
                       SqlArgs args = {}, std::string orderBy = {}, int limit = -1);
    DbCall<long long> insert(std::string table, Json values, ConflictRule conflict = ConflictRule::None,
                             Durability durability = Durability::Normal);
    DbCall<long long> rawInsert(std::string sql, SqlArgs args = {},
                                Durability durability = Durability::Normal);
    DbCall<int> update(std::string table, Json values, std::string where = {}, SqlArgs args = {},
                       Durability durability = Durability::Normal);
    DbCall<int> remove(std::string table, std::string where = {}, SqlArgs args = {},
                       Durability durability = Durability::Normal);

    // Several statements as one transaction, as one job on the worker: either
    // all of fn's writes are committed or none.
    template <typename F> auto transaction(F fn, Durability durability = Durability::Normal) {
        using R = decltype(fn(std::declval<SqliteConnection&>()));
        SqliteConnection* c = m_connection.get();
        return DbCall<R>(
            [c, fn = std::move(fn), durability]() mutable -> R { return c->inTransaction(fn, durability); });
    }

    // Any synchronous work on the connection, as one job on the worker.
    template <typename F> auto run(F fn) {
        using R = decltype(fn(std::declval<SqliteConnection&>()));
        SqliteConnection* c = m_connection.get();
        return DbCall<R>([c, fn = std::move(fn)]() mutable -> R { return fn(*c); });
    }

    const std::string& path() const { return m_connection->path(); }

private:
    std::unique_ptr<SqliteConnection> m_connection;
};
