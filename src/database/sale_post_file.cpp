#include "database/sale_post_file.h"

#include "database/mssql/mssql_statements.h"

#include <stdexcept>

QCoro::Task<std::optional<SalePostStore::Row>> SalePostFile::find(long long sellId) {
    const std::optional<SalePostMarks::Mark> mark = m_file.find(entry(sellId));
    if (!mark)
        co_return std::nullopt;
    const State state = mark->settled ? State::settled : mark->sent ? State::unknown : State::free;
    co_return Row{mark->key, state, mark->taken};
}

QCoro::Task<void> SalePostFile::start(long long sellId, std::string key) {
    const std::optional<SalePostMarks::Mark> mark = m_file.find(entry(sellId));
    if (!mark || (!mark->sent && !mark->settled))
        m_file.put(entry(sellId), SalePostMarks::Mark{std::move(key), false, false, false});
    co_return;
}

QCoro::Task<bool> SalePostFile::claim(long long sellId, std::string newKey, bool anyway) {
    std::optional<SalePostMarks::Mark> mark = m_file.find(entry(sellId));
    if (!mark || mark->key.empty())
        mark = SalePostMarks::Mark{std::move(newKey), false, false, false};
    if (mark->settled || (mark->sent && !anyway))
        co_return false;
    mark->sent = true;
    mark->taken = false;
    m_file.put(entry(sellId), *mark);
    co_return true;
}

QCoro::Task<void> SalePostFile::release(long long sellId) {
    std::optional<SalePostMarks::Mark> mark = m_file.find(entry(sellId));
    if (mark && mark->sent && !mark->settled) {
        mark->sent = false;
        m_file.put(entry(sellId), *mark);
    }
    co_return;
}

QCoro::Task<void> SalePostFile::noteTaken(long long sellId) {
    std::optional<SalePostMarks::Mark> mark = m_file.find(entry(sellId));
    if (mark && mark->sent) {
        mark->taken = true;
        m_file.put(entry(sellId), *mark);
    }
    co_return;
}

QCoro::Task<void> SalePostFile::drop(long long sellId) {
    m_file.remove(entry(sellId));
    co_return;
}

QCoro::Task<void> SalePostFile::settle(long long sellId, std::string newKey) {
    std::optional<SalePostMarks::Mark> mark = m_file.find(entry(sellId));
    if (!mark || mark->key.empty())
        mark = SalePostMarks::Mark{std::move(newKey), false, false, false};
    mark->settled = true;
    // The mark first: a sale marked synchronised without it would be sent
    // again after its next edit.
    m_file.put(entry(sellId), *mark);
    if (!m_connection.isConnected())
        throw std::runtime_error(MssqlStatements::notConnectedText);
    const SqlArgs args{sellId};
    co_await m_connection.statement(settleSaleSql, args);
}

QCoro::Task<void> SalePostFile::adopt(long long, Row) {
    co_return; // the file's marks are its own
}
