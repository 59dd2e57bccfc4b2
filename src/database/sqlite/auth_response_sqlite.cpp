/*
 * Stores login rows with password and token hashed. The writes hand the database a callable that
 * hashes and then writes, so the costly hashing runs where that callable runs and not in the
 * calling coroutine.
 */
#include "database/sqlite/auth_response_sqlite.h"

#include "helpers/password_hash.h"

namespace {
constexpr const char* kResponseTable = "auth_response";

// Replaces the clear password and token by their hashes; a value that is
// already a hash is kept.
Json protectedRow(Json row) {
    // A missing or non-text value is left as it is, so a row with only some of the columns also
    // works.
    for (const char* column : {"password", "token"}) {
        const auto it = row.find(column);
        if (it != row.end() && it->is_string())
            *it = PasswordHash::protect(it->get<std::string>());
    }
    return row;
}
} // namespace

QCoro::Task<Rows> AuthResponseSqlite::getAuthResponse() {
    Database* db = co_await m_dbHelper.database();
    co_return co_await db->query(kResponseTable);
}

QCoro::Task<long long> AuthResponseSqlite::insertAuthResponse(Json row) {
    Database* db = co_await m_dbHelper.database();
    // The callable owns the row, and protectedRow hashes a copy of it.
    auto work = [row = std::move(row)](SqliteConnection& c) {
        return c.insert(kResponseTable, protectedRow(row));
    };
    co_return co_await db->run(work);
}

QCoro::Task<int> AuthResponseSqlite::updateAuthResponse(long long id, Json row) {
    Database* db = co_await m_dbHelper.database();
    auto work = [id, row = std::move(row)](SqliteConnection& c) {
        return c.update(kResponseTable, protectedRow(row), "id = ?", SqlArgs{id});
    };
    co_return co_await db->run(work);
}
