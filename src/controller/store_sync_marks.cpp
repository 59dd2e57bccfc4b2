#include "controller/store_sync_marks.h"

#include "database/mssql/mssql_connection.h"
#include "database/mssql/sale_post_mssql.h"
#include "database/mssql/sell_mssql_store.h"
#include "database/sale_post_file.h"
#include "database/sqlite/sale_post_sqlite.h"
#include "database/sqlite/sell_sqlite.h"
#include "helpers/log.h"
#include "model/read_rules.h"

#include <QUuid>

namespace {

constexpr const char* localPrefix = "sqlite:";
constexpr const char* serverPrefix = "mssql:";

std::string newKey() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

} // namespace

StoreSyncMarks::StoreSyncMarks(SalePostMarks file)
    : StoreSyncMarks(std::move(file), MSSQLConnection::instance()) {}

StoreSyncMarks::StoreSyncMarks(SalePostMarks file, MSSQLConnection& connection)
    : m_file(std::move(file)), m_connection(connection), m_local(std::make_unique<SalePostSqlite>()),
      m_server(std::make_unique<SalePostMSSQL>(connection)),
      m_serverFile(std::make_unique<SalePostFile>(m_file, serverPrefix, connection)) {}

StoreSyncMarks::~StoreSyncMarks() = default;

StoreSyncMarks& StoreSyncMarks::sharedMarks() {
    static StoreSyncMarks marks;
    return marks;
}

SyncMarks& StoreSyncMarks::shared() {
    return sharedMarks();
}

void StoreSyncMarks::resetSharedForTests() {
    StoreSyncMarks& marks = sharedMarks();
    marks.m_localTakenOver = marks.m_serverTakenOver = marks.m_serverHasTable = false;
    marks.m_localCleared = marks.m_serverCleared = marks.m_serverFileCleared = false;
    marks.m_serverFileChecked = false;
    marks.m_notice.reset();
}

std::string StoreSyncMarks::damagedFileText(const std::string& path, const std::string& kept, long long held) {
    return "The file of the sales' send marks (" + path + ") was damaged; it is kept as " + kept + ". " +
           std::to_string(held) + (held == 1 ? " sale" : " sales") +
           " waiting to be sent, whose marks it may have held, " + (held == 1 ? "is" : "are") +
           " now listed as \"answer unknown\": any of them may already be on the back office. Check each "
           "there: if it is there, press \"It is on the back office\"; if not, send it anyway.";
}

void StoreSyncMarks::noteDamaged(const std::string& path, const std::string& kept, long long held) {
    m_notice = damagedFileText(path, kept, held);
    Log::line("⚠️ " + *m_notice);
}

std::optional<std::string> StoreSyncMarks::takeNotice() {
    std::optional<std::string> notice;
    notice.swap(m_notice);
    return notice;
}

namespace {

const char* stateName(const SalePostMarks::Mark& mark) {
    return mark.settled ? "settled" : mark.sent ? "sent, answer unknown" : "not sent";
}

void logDropped(const std::string& name, const SalePostMarks::Mark& mark) {
    Log::line("⚠️ Sale post mark of " + name + " (" + stateName(mark) +
              ") dropped from the marks file: the store holds no such sale.");
}

} // namespace

QCoro::Task<void> StoreSyncMarks::takeOver(SalePostTable& store, std::string prefix, bool& done) {
    if (done)
        co_return;
    // An entry is dropped from the file only once the table holds it; the
    // rest are tried again at the next use.
    bool whole = true;
    bool damaged = false;
    try {
        const std::vector<std::pair<std::string, SalePostMarks::Mark>> entries = m_file.entries(prefix);
        for (const auto& entry : entries) {
            const std::string& name = entry.first;
            const SalePostMarks::Mark& mark = entry.second;
            const std::optional<long long> id = ReadRules::wholeNumber(name);
            if (!id || mark.key.empty()) {
                m_file.remove(prefix + name);
                continue;
            }
            const SalePostStore::State state = mark.settled ? SalePostStore::State::settled
                                               : mark.sent  ? SalePostStore::State::unknown
                                                            : SalePostStore::State::free;
            // Named first: GCC 12 destroys a braced temporary in a co_await twice.
            const SalePostStore::Row row{mark.key, state, mark.taken};
            // A sale stored later under the id is another: it takes nothing.
            if (!co_await store.adopt(*id, row))
                logDropped(prefix + name, mark);
            m_file.remove(prefix + name);
        }
    } catch (const SalePostMarks::Damaged&) {
        damaged = true;
    } catch (const std::exception& e) {
        whole = false;
        Log::line(std::string("⚠️ Sale post marks not yet taken over from the file: ") + e.what());
    }
    if (damaged) {
        try {
            // Marked before the file is put aside: an end between the two
            // finds it damaged again, and marks what is still unmarked.
            const std::string where = m_file.path();
            const long long held = co_await store.holdUnmarked(&newKey);
            const std::string kept = m_file.keepDamaged({});
            noteDamaged(where, kept, held);
        } catch (const std::exception& e) {
            whole = false;
            Log::line(std::string("⚠️ Sale post marks not yet taken over from the damaged file: ") + e.what());
        }
    }
    done = whole;
}

QCoro::Task<void> StoreSyncMarks::checkFile(bool& done) {
    if (done)
        co_return;
    bool damaged = false;
    try {
        // Named first: GCC 12 destroys a temporary in a co_await twice.
        const std::vector<SalePostFile::Entry> dropped = co_await m_serverFile->keepOwnEntries();
        for (const auto& [name, mark] : dropped)
            logDropped(name, mark);
        done = true;
    } catch (const SalePostMarks::Damaged&) {
        damaged = true;
    } catch (const std::exception& e) {
        Log::line(std::string("⚠️ Sale post marks file not yet checked: ") + e.what());
    }
    if (!damaged)
        co_return;
    try {
        // The file is the marks here: the replacement holds every waiting
        // sale as sent, and is written whole as the damaged one is kept.
        std::vector<SalePostFile::Entry> waiting = co_await m_serverFile->waitingSales();
        for (auto& entry : waiting) {
            entry.second.key = newKey();
            entry.second.sent = true;
        }
        const std::string where = m_file.path();
        const std::string kept = m_file.keepDamaged(waiting);
        noteDamaged(where, kept, static_cast<long long>(waiting.size()));
        done = true;
    } catch (const std::exception& e) {
        Log::line(std::string("⚠️ Damaged sale post marks file not yet kept aside: ") + e.what());
    }
}

QCoro::Task<void> StoreSyncMarks::clearSynchronised(SalePostStore& store, bool& done) {
    if (done)
        co_return;
    try {
        co_await store.dropSynchronised(std::nullopt);
        done = true;
    } catch (const std::exception& e) {
        // Tried again at the next use; meanwhile such a sale is asked about
        // as one whose answer is unknown, never sent unseen.
        Log::line(std::string("⚠️ Sent marks of synchronised sales not yet cleared: ") + e.what());
    }
}

QCoro::Task<SalePostStore*> StoreSyncMarks::store(const SaleRef& sale) {
    if (!sale.onSqlServer) {
        // Named first: GCC 12 destroys a temporary in a co_await twice.
        const std::string prefix = localPrefix;
        co_await takeOver(*m_local, prefix, m_localTakenOver);
        co_await clearSynchronised(*m_local, m_localCleared);
        co_return m_local.get();
    }
    if (!m_serverHasTable) {
        // Looked for again at each use until it is there.
        const SalePostMSSQL::TableShape shape = co_await m_server->tableShape();
        m_server->setStamped(shape == SalePostMSSQL::TableShape::whole);
        m_serverHasTable = shape != SalePostMSSQL::TableShape::missing;
        if (!m_serverHasTable) {
            co_await checkFile(m_serverFileChecked);
            co_await clearSynchronised(*m_serverFile, m_serverFileCleared);
            co_return m_serverFile.get();
        }
    }
    const std::string prefix = serverPrefix;
    co_await takeOver(*m_server, prefix, m_serverTakenOver);
    co_await clearSynchronised(*m_server, m_serverCleared);
    co_return m_server.get();
}

QCoro::Task<void> StoreSyncMarks::newSale(SaleRef sale) {
    SalePostStore* posts = co_await store(sale);
    co_await posts->start(sale.sellId, newKey());
}

QCoro::Task<SendClaim> StoreSyncMarks::claim(SaleRef sale, bool anyway) {
    SalePostStore* posts = co_await store(sale);
    // The key is read before the claim, which then holds only if the row
    // still has it: nothing is read between the claim and the request. A row
    // made or remade meanwhile (another till's first claim, a start) is read
    // again; a few times at most.
    constexpr int tries = 3;
    for (int attempt = 0; attempt < tries; ++attempt) {
        const std::optional<Row> row = co_await posts->find(sale.sellId);
        if (row && row->state == State::settled)
            co_return SendClaim{SendClaim::Result::settled, {}};
        if (row && row->state == State::unknown && !anyway)
            co_return SendClaim{SendClaim::Result::held, {}};
        const std::string key = row && !row->key.empty() ? row->key : newKey();
        if (co_await posts->claim(sale.sellId, key, anyway))
            co_return SendClaim{SendClaim::Result::won, key};
        const std::optional<Row> after = co_await posts->find(sale.sellId);
        if (after && after->state == State::settled)
            co_return SendClaim{SendClaim::Result::settled, {}};
        if (after && after->state == State::unknown)
            co_return SendClaim{SendClaim::Result::held, {}};
        if (!after || after->key == key)
            co_return SendClaim{SendClaim::Result::gone, {}};
    }
    throw std::runtime_error("the claim of sale " + std::to_string(sale.sellId) +
                             " kept meeting a key changed under it");
}

QCoro::Task<void> StoreSyncMarks::release(SaleRef sale) {
    SalePostStore* posts = co_await store(sale);
    co_await posts->release(sale.sellId);
}

QCoro::Task<void> StoreSyncMarks::noteTaken(SaleRef sale) {
    SalePostStore* posts = co_await store(sale);
    co_await posts->noteTaken(sale.sellId);
}

QCoro::Task<std::optional<SyncMarks::Row>> StoreSyncMarks::find(SaleRef sale) {
    SalePostStore* posts = co_await store(sale);
    co_return co_await posts->find(sale.sellId);
}

QCoro::Task<bool> StoreSyncMarks::markSynchronised(SaleRef sale, long long onlineId) {
    SellSqlite local;
    SellMSSQLStore server(m_connection);
    SellStore& holder = sale.onSqlServer ? static_cast<SellStore&>(server) : local;
    try {
        // By its id: a sale that shares the invoice number (a numbering
        // restarted, a restored backup) keeps its own mark and id. The mark
        // and the dropped row are one transaction.
        SalePostStore* posts = co_await store(sale);
        co_await posts->markSynchronised(sale.sellId, onlineId);
        // Read the mark back: a sale deleted meanwhile has none.
        const Rows rows = co_await holder.getSells(sale.sellId, std::nullopt, std::nullopt);
        const Json sync = rows.empty() ? Json() : rows.front().value("is_sync", Json());
        co_return (sync.is_boolean() ? sync.get<bool>() : sync == 1) &&
            ReadRules::wholeNumberOf(rows.front().value("online_sale_id", Json())) == onlineId;
    } catch (const std::exception& e) {
        Log::line("❌ Error marking the sale synchronised: " + std::string(e.what()));
        co_return false;
    }
}

QCoro::Task<bool> StoreSyncMarks::settle(SaleRef sale, std::optional<long long> onlineId) {
    if (onlineId)
        co_return co_await markSynchronised(sale, *onlineId);
    try {
        SalePostStore* posts = co_await store(sale);
        co_await posts->settle(sale.sellId, newKey());
        co_return true;
    } catch (const std::exception& e) {
        Log::line("❌ Error settling invoice " + sale.invoiceNo + ": " + e.what());
        co_return false;
    }
}

QCoro::Task<void> StoreSyncMarks::beforeEdit(SaleRef sale) {
    try {
        SalePostStore* posts = co_await store(sale);
        co_await posts->dropSynchronised(sale.sellId);
    } catch (const std::exception& e) {
        // The edit goes on: its post then finds the mark and holds the sale
        // as "answer unknown", asked about, never sent unseen.
        Log::line(std::string("⚠️ Sent mark of a synchronised sale not cleared before its edit: ") +
                  e.what());
    }
}
