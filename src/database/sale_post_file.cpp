#include "database/sale_post_file.h"

#include "database/mssql/mssql_statements.h"

#include "model/read_rules.h"

#include <set>
#include <stdexcept>

void SalePostFile::requireConnection() const {
    if (!m_connection.isConnected())
        throw std::runtime_error(MssqlStatements::notConnectedText);
}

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
    requireConnection();
    const SqlArgs args{sellId};
    co_await m_connection.statement(settleSaleSql, args);
}

QCoro::Task<void> SalePostFile::markSynchronised(long long sellId, long long onlineId) {
    requireConnection();
    const SqlArgs args{onlineId, sellId};
    co_await m_connection.statement(markSaleSql, args);
    m_file.remove(entry(sellId));
}

QCoro::Task<void> SalePostFile::dropSynchronised(std::optional<long long> sellId) {
    std::vector<long long> sent;
    for (const auto& [name, mark] : m_file.entries(m_prefix)) {
        const std::optional<long long> id = ReadRules::wholeNumber(name);
        if (id && mark.sent && !mark.settled && (!sellId || *id == *sellId))
            sent.push_back(*id);
    }
    if (sent.empty())
        co_return;
    requireConnection();
    // By each sent entry's id: the file holds few, the store every sale.
    auto work = [sent](MSSQLSession& session) {
        std::set<long long> synchronised;
        for (const long long id : sent)
            if (!session.query(synchronisedSalesSql(true), SqlArgs{id}).empty())
                synchronised.insert(id);
        return synchronised;
    };
    const std::set<long long> synchronised = co_await m_connection.transaction(work);
    for (const long long id : sent)
        if (synchronised.count(id))
            m_file.remove(entry(id));
}

QCoro::Task<void> SalePostFile::adopt(long long, Row) {
    co_return; // the file's marks are its own
}
