#include "database/mssql/sale_post_mssql.h"

#include "database/mssql/mssql_statements.h"
#include "helpers/log.h"
#include "shell/shell_events.h"

#include <stdexcept>

namespace {
constexpr long kInvalidObjectName = 208;
} // namespace

void SalePostMSSQL::requireConnection() const {
    if (!m_connection.isConnected())
        throw std::runtime_error(MssqlStatements::notConnectedText);
}

QCoro::Task<long long> SalePostMSSQL::change(std::string sql, SqlArgs args) {
    requireConnection();
    auto work = [sql = std::move(sql), args = std::move(args)](MSSQLSession& session) {
        return session.execute(sql, args);
    };
    co_return co_await m_connection.transaction(work);
}

QCoro::Task<bool> SalePostMSSQL::hasTable() {
    requireConnection();
    try {
        const std::string probe = co_await m_connection.query("SELECT TOP 1 sell_id FROM sale_posts");
        (void)probe;
        co_return true;
    } catch (const MSSQLError& e) {
        if (e.nativeError() == kInvalidObjectName)
            co_return false;
        throw;
    }
}

QCoro::Task<bool> SalePostMSSQL::checkTable(MSSQLConnection& connection) {
    static bool told = false;
    try {
        SalePostMSSQL posts(connection);
        if (co_await posts.hasTable())
            co_return true;
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Could not look for the sale_posts table: ") + e.what());
        co_return false;
    }
    Log::line(
        "⚠️ The SQL Server database has no sale_posts table: this till keeps what it sends beside its "
        "own store; run sql/mssql_schema.sql again so that tills share what they send.");
    if (!told) {
        told = true;
        ShellEvents::installed().showMessage(missingTableText, MessageKind::warning);
    }
    co_return false;
}

QCoro::Task<std::optional<SalePostStore::Row>> SalePostMSSQL::find(long long sellId) {
    requireConnection();
    auto work = [sellId](MSSQLSession& session) { return session.query(findSql, SqlArgs{sellId}); };
    const Rows rows = co_await m_connection.transaction(work);
    if (rows.empty())
        co_return std::nullopt;
    co_return rowFrom(rows.front());
}

QCoro::Task<void> SalePostMSSQL::start(long long sellId, std::string key) {
    requireConnection();
    auto work = [sellId, key = std::move(key)](MSSQLSession& session) {
        session.execute(startDropSql, SqlArgs{sellId});
        session.execute(startSql, SqlArgs{sellId, key, sellId});
    };
    co_await m_connection.transaction(work);
}

QCoro::Task<bool> SalePostMSSQL::claim(long long sellId, std::string newKey, bool anyway) {
    // Each statement alone decides: the first makes the row already claimed,
    // the second claims a row that is there. Neither reads first.
    long long made = 0;
    try {
        const SqlArgs args{sellId, newKey, sellId, sellId};
        made = co_await change(firstClaimSql, args);
    } catch (const MSSQLError& e) {
        // Another till made the row between this statement's check and its
        // insert: the update below then decides.
        if (e.nativeError() != MSSQLError::duplicateKey)
            throw;
    }
    if (made == 1)
        co_return true;
    const SqlArgs args{sellId, sellId};
    co_return co_await change(anyway ? claimAnywaySql : claimSql, args) == 1;
}

QCoro::Task<void> SalePostMSSQL::release(long long sellId) {
    const SqlArgs args{sellId};
    co_await change(releaseSql, args);
}

QCoro::Task<void> SalePostMSSQL::noteTaken(long long sellId) {
    const SqlArgs args{sellId};
    co_await change(takenSql, args);
}

QCoro::Task<void> SalePostMSSQL::drop(long long sellId) {
    const SqlArgs args{sellId};
    co_await change(dropSql, args);
}

QCoro::Task<void> SalePostMSSQL::settle(long long sellId, std::string newKey) {
    requireConnection();
    auto work = [sellId, newKey = std::move(newKey)](MSSQLSession& session) {
        session.execute(settleSaleSql, SqlArgs{sellId});
        session.execute(settleNewSql, SqlArgs{sellId, newKey, sellId});
        session.execute(settleSql, SqlArgs{sellId});
    };
    co_await m_connection.transaction(work);
}

QCoro::Task<void> SalePostMSSQL::adopt(long long sellId, Row row) {
    requireConnection();
    auto work = [sellId, row = std::move(row)](MSSQLSession& session) {
        const int state = static_cast<int>(row.state);
        const int taken = row.taken ? 1 : 0;
        session.execute(adoptSql, SqlArgs{sellId, row.key, state, taken, sellId});
        if (row.state != State::free)
            session.execute(adoptStateSql, SqlArgs{state, taken, sellId});
    };
    co_await m_connection.transaction(work);
}
