/*
 * Runs the steps of the shared sale-post logic on SQL Server and tells its callers which database
 * errors mean what. Steps go to the connection as one transaction, and a missing connection is
 * thrown before any work is queued. Error numbers of the server decide whether a race was lost and
 * what shape the table has.
 */
#include "database/mssql/sale_post_mssql.h"

#include "database/mssql/mssql_statements.h"

#include <stdexcept>

namespace {
constexpr long kInvalidColumnName = 207;
constexpr long kInvalidObjectName = 208;
} // namespace

void SalePostMSSQL::requireConnection() const {
    if (!m_connection.isConnected())
        throw std::runtime_error(MssqlStatements::notConnectedText);
}

QCoro::Task<long long> SalePostMSSQL::run(Steps steps, std::optional<ClaimWrite> claim) {
    requireConnection();
    // runSteps is given just a function that executes one step, so it can decide from each
    // returned number how to go on without knowing the session.
    auto work = [steps = std::move(steps), claim = std::move(claim)](MSSQLSession& session) {
        return runSteps(steps, claim, [&session](const Step& step) {
            return static_cast<long long>(session.execute(step.sql, step.args));
        });
    };
    co_return co_await m_connection.transaction(work);
}

QCoro::Task<Rows> SalePostMSSQL::read(Step step) {
    requireConnection();
    auto work = [step = std::move(step)](MSSQLSession& session) {
        return session.query(step.sql, step.args);
    };
    co_return co_await m_connection.transaction(work);
}

std::string SalePostMSSQL::claimName(long long sellId) const {
    return ClaimGate::claimName(true, sellId);
}

bool SalePostMSSQL::lostRace(const std::exception& e) const {
    // The cast gives null for exceptions of other kinds, so only a duplicate-key error from the
    // database counts as a lost race.
    const auto* error = dynamic_cast<const MSSQLError*>(&e);
    return error && error->nativeError() == MSSQLError::duplicateKey;
}

QCoro::Task<SalePostMSSQL::TableShape> SalePostMSSQL::tableShape() {
    requireConnection();
    try {
        // Both columns are named so the server itself reports a missing one. An empty table raises
        // no error and counts as whole.
        const std::string sql = std::string("SELECT TOP 1 sell_id, ") + stampColumn + " FROM sale_posts";
        const std::string probe = co_await m_connection.query(sql);
        (void)probe;
        co_return TableShape::whole;
    } catch (const MSSQLError& e) {
        if (e.nativeError() == kInvalidObjectName)
            co_return TableShape::missing;
        if (e.nativeError() == kInvalidColumnName)
            co_return TableShape::withoutStamp;
        throw;
    }
}
