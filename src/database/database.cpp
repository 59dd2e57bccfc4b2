/*
 * Turns each database call into a job for the worker, which runs the matching SqliteConnection
 * method and hands its result to the awaiting coroutine. The jobs own copies of their arguments,
 * since they may run after the call has returned, but hold the connection only as a raw pointer.
 * The handle must therefore outlive every job made from it.
 */
#include "database/database.h"

Database::Database(std::unique_ptr<SqliteConnection> connection) : m_connection(std::move(connection)) {}

Database::~Database() = default;

namespace {
// Single writes of sales and drawer openings ask for a full sync; the level is
// put back afterwards so master-data writes stay cheap.
template <typename F> auto withDurability(SqliteConnection& c, Durability durability, F&& fn) {
    // Normal is the level the connection rests at, so these writes skip both level changes.
    if (durability == Durability::Normal)
        return fn();
    // Stands before the try: if raising the level throws, the write is not attempted.
    c.setDurability(durability);
    try {
        // Kept in a variable so the level drops only after the write has finished; fn must
        // therefore return a value.
        auto result = fn();
        c.setDurability(Durability::Normal);
        return result;
    } catch (...) {
        c.setDurability(Durability::Normal);
        throw;
    }
}
} // namespace

DbCall<void> Database::execute(std::string sql, SqlArgs args) {
    SqliteConnection* c = m_connection.get();
    return DbCall<void>([c, sql = std::move(sql), args = std::move(args)] { c->execute(sql, args); });
}

DbCall<Rows> Database::rawQuery(std::string sql, SqlArgs args) {
    SqliteConnection* c = m_connection.get();
    return DbCall<Rows>([c, sql = std::move(sql), args = std::move(args)] { return c->rawQuery(sql, args); });
}

DbCall<Rows> Database::query(std::string table, std::vector<std::string> columns, std::string where,
                             SqlArgs args, std::string orderBy, int limit) {
    SqliteConnection* c = m_connection.get();
    return DbCall<Rows>([=] { return c->query(table, columns, where, args, orderBy, limit); });
}

DbCall<long long> Database::insert(std::string table, Json values, ConflictRule conflict,
                                   Durability durability) {
    SqliteConnection* c = m_connection.get();
    // The level change and the write form one job, so no other job on the worker can run between
    // them at the raised level.
    return DbCall<long long>(
        [=] { return withDurability(*c, durability, [&] { return c->insert(table, values, conflict); }); });
}

DbCall<long long> Database::rawInsert(std::string sql, SqlArgs args, Durability durability) {
    SqliteConnection* c = m_connection.get();
    return DbCall<long long>(
        [=] { return withDurability(*c, durability, [&] { return c->rawInsert(sql, args); }); });
}

DbCall<int> Database::update(std::string table, Json values, std::string where, SqlArgs args,
                             Durability durability) {
    SqliteConnection* c = m_connection.get();
    return DbCall<int>([=] {
        return withDurability(*c, durability, [&] { return c->update(table, values, where, args); });
    });
}

DbCall<int> Database::remove(std::string table, std::string where, SqlArgs args, Durability durability) {
    SqliteConnection* c = m_connection.get();
    return DbCall<int>(
        [=] { return withDurability(*c, durability, [&] { return c->remove(table, where, args); }); });
}
