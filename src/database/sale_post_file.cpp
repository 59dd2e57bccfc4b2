/*
 * Tracks each sale's post in the marks file and ties the entry to its sale by the created_at text
 * read from sells. A sale normally goes from start() to claim(), which sets sent; after that
 * release() frees it, noteTaken() records a refused number, settle() closes it and
 * markSynchronised() removes the entry. Steps that compare stamps need a connection, while
 * release(), noteTaken() and drop() touch the file alone.
 */
#include "database/sale_post_file.h"

#include "database/mssql/mssql_statements.h"

#include "model/read_rules.h"

#include <set>
#include <stdexcept>

namespace {

using Mark = SalePostMarks::Mark;

// Stamps are compared as text with those saved in the file, so every query must use this same
// expression: another cast or length would make saved entries look like another sale's.
constexpr const char* stampSql = "CAST(created_at AS NVARCHAR(40))";

std::string stampIn(const Json& row) {
    const auto stamp = row.find("stamp");
    return stamp != row.end() && stamp->is_string() ? stamp->get<std::string>() : std::string();
}

} // namespace

// Throwing keeps a lost connection apart from a sale that is not there, which stampOf() reports as
// no value.
void SalePostFile::requireConnection() const {
    if (!m_connection.isConnected())
        throw std::runtime_error(MssqlStatements::notConnectedText);
}

QCoro::Task<std::optional<std::string>> SalePostFile::stampOf(long long sellId) {
    requireConnection();
    auto work = [sellId](MSSQLSession& session) {
        return session.query(std::string("SELECT ") + stampSql + " AS stamp FROM sells WHERE id = ?",
                             SqlArgs{sellId});
    };
    const Rows rows = co_await m_connection.transaction(work);
    if (rows.empty())
        co_return std::nullopt;
    // A stamp that is not text becomes an empty string, still a value, so the sale counts as
    // present.
    co_return stampIn(rows.front());
}

QCoro::Task<std::optional<Mark>> SalePostFile::ownMark(long long sellId) {
    std::optional<Mark> mark = m_file.find(entry(sellId));
    // An entry without a stamp cannot be compared, so it is given back as it is and the database
    // is not asked.
    if (!mark || !mark->stamp)
        co_return mark;
    const std::optional<std::string> stamp = co_await stampOf(sellId);
    // A sale that is gone has no stamp, which also differs from the saved one, so its entry is
    // hidden here but stays in the file.
    if (mark->stamp != stamp)
        mark.reset();
    co_return mark;
}

QCoro::Task<std::optional<SalePostStore::Row>> SalePostFile::find(long long sellId) {
    const std::optional<Mark> mark = co_await ownMark(sellId);
    if (!mark)
        co_return std::nullopt;
    // Settled is tested first because settle() leaves sent as it was: a sale claimed and then
    // settled has both flags and must read as settled, not unknown.
    const State state = mark->settled ? State::settled : mark->sent ? State::unknown : State::free;
    co_return Row{mark->key, state, mark->taken};
}

// The stamp is fetched before the file is read, so nothing is awaited between find() and put() and
// no other coroutine on this thread can change the entry in between. The same order holds in
// claim() and settle().
QCoro::Task<void> SalePostFile::start(long long sellId, std::string key) {
    const std::optional<std::string> stamp = co_await stampOf(sellId);
    const std::optional<Mark> mark = m_file.find(entry(sellId));
    // Only a mark made for this very sale after it was stored stays.
    if (!mark || (!mark->sent && !mark->settled) || !mark->stamp || mark->stamp != stamp)
        m_file.put(entry(sellId), Mark{std::move(key), false, false, false, stamp});
}

// Works on a copy of the entry and writes it only once every test has passed, so a refused claim
// leaves the file unchanged.
QCoro::Task<bool> SalePostFile::claim(long long sellId, std::string key, bool anyway) {
    const std::optional<std::string> stamp = co_await stampOf(sellId);
    if (!stamp)
        co_return false;
    std::optional<Mark> mark = m_file.find(entry(sellId));
    // Only a differing stamp discards the entry. One without a stamp is kept, with its key and
    // flags, and gets this sale's stamp below.
    if (mark && mark->stamp && mark->stamp != stamp)
        mark.reset();
    if (!mark || mark->key.empty())
        mark = Mark{key, false, false, false, stamp};
    // A mark just made above carries the caller's key and passes. With a stored key "a", a claim
    // under "b" fails even with anyway, which lifts only the sent test.
    if (mark->key != key || mark->settled || (mark->sent && !anyway))
        co_return false;
    mark->sent = true;
    // The taken flag belongs to the previous answer, and release() does not clear it, so a new
    // post starts without it.
    mark->taken = false;
    mark->stamp = stamp;
    m_file.put(entry(sellId), *mark);
    co_return true;
}

QCoro::Task<void> SalePostFile::release(long long sellId) {
    std::optional<Mark> mark = m_file.find(entry(sellId));
    // A settled entry is left alone, since freeing it would let a sale already on the back office
    // be posted again.
    if (mark && mark->sent && !mark->settled) {
        mark->sent = false;
        m_file.put(entry(sellId), *mark);
    }
    // Nothing is awaited here, so this co_return is what makes the function a coroutine.
    co_return;
}

QCoro::Task<void> SalePostFile::noteTaken(long long sellId) {
    std::optional<Mark> mark = m_file.find(entry(sellId));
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
    const std::optional<std::string> stamp = co_await stampOf(sellId);
    std::optional<Mark> mark = m_file.find(entry(sellId));
    // An earlier sale's entry must not lend its key to this one, so it gives way to a fresh mark
    // under newKey.
    if (mark && mark->stamp && mark->stamp != stamp)
        mark.reset();
    if (!mark || mark->key.empty())
        mark = Mark{std::move(newKey), false, false, false, stamp};
    mark->settled = true;
    mark->stamp = stamp;
    // The mark first: a sale marked synchronised without it would be sent
    // again after its next edit.
    m_file.put(entry(sellId), *mark);
    requireConnection();
    const SqlArgs args{sellId};
    co_await m_connection.statement(settleSaleSql, args);
}

QCoro::Task<void> SalePostFile::markSynchronised(long long sellId, long long onlineId) {
    requireConnection();
    // The values follow the order of the placeholders in markSaleSql: the online id first, then
    // the local id.
    const SqlArgs args{onlineId, sellId};
    co_await m_connection.statement(markSaleSql, args);
    m_file.remove(entry(sellId));
}

QCoro::Task<void> SalePostFile::dropSynchronised(std::optional<long long> sellId) {
    std::vector<long long> sent;
    for (const auto& [name, mark] : m_file.entries(m_prefix)) {
        const std::optional<long long> id = ReadRules::wholeNumber(name);
        // With entries 12 sent, 15 settled and 20 free, only 12 is looked up. When nothing
        // qualifies the function returns before it needs a connection.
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

QCoro::Task<bool> SalePostFile::adopt(long long, Row) {
    co_return true; // the file's marks are its own
}

QCoro::Task<std::vector<SalePostFile::Entry>> SalePostFile::keepOwnEntries() {
    std::vector<Entry> dropped;
    const std::vector<Entry> entries = m_file.entries(m_prefix);
    // Each pair is copied because mark may be changed below, and entries() has cut the prefix off
    // the name, so it is put back for every call on the file.
    for (auto [name, mark] : entries) {
        const std::optional<long long> id = ReadRules::wholeNumber(name);
        // An entry without a usable id or key is removed without being reported among the dropped
        // ones.
        if (!id || mark.key.empty()) {
            m_file.remove(m_prefix + name);
            continue;
        }
        // This throws when not connected, so an entry is never dropped merely because the database
        // could not be asked.
        const std::optional<std::string> stamp = co_await stampOf(*id);
        if (!stamp) {
            m_file.remove(m_prefix + name);
            dropped.emplace_back(m_prefix + name, mark);
        } else if (!mark.stamp) {
            mark.stamp = stamp;
            m_file.put(m_prefix + name, mark);
        }
    }
    co_return dropped;
}

QCoro::Task<std::vector<SalePostFile::Entry>> SalePostFile::waitingSales() {
    requireConnection();
    auto work = [](MSSQLSession& session) {
        return session.query(std::string("SELECT id, ") + stampSql +
                                 " AS stamp FROM sells WHERE is_sync = 0 AND deleted_at IS NULL",
                             SqlArgs{});
    };
    const Rows rows = co_await m_connection.transaction(work);
    std::vector<Entry> waiting;
    for (const Json& row : rows) {
        // The Mark made below has no key yet: claim() and settle() replace a mark whose key is
        // empty with one under the key they are given.
        const std::optional<long long> id = ReadRules::wholeNumberOf(row.value("id", Json()));
        if (id)
            waiting.emplace_back(entry(*id), Mark{{}, false, false, false, stampIn(row)});
    }
    co_return waiting;
}
