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
}

QCoro::Task<void> StoreSyncMarks::takeOver(SalePostStore& store, std::string prefix, bool& done) {
    if (done)
        co_return;
    // An entry is dropped from the file only once the table holds it; the
    // rest are tried again at the next use.
    bool whole = true;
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
            co_await store.adopt(*id, row);
            m_file.remove(prefix + name);
        }
    } catch (const std::exception& e) {
        whole = false;
        Log::line(std::string("⚠️ Sale post marks not yet taken over from the file: ") + e.what());
    }
    done = whole;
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
    if (co_await posts->claim(sale.sellId, newKey(), anyway)) {
        const std::optional<Row> row = co_await posts->find(sale.sellId);
        if (row && !row->key.empty())
            co_return SendClaim{SendClaim::Result::won, row->key};
        // Claimed but unreadable: the claim stands, so nothing is lost by
        // not sending.
        throw std::runtime_error("the claim of sale " + std::to_string(sale.sellId) + " has no key");
    }
    const std::optional<Row> row = co_await posts->find(sale.sellId);
    if (row && row->state == State::settled)
        co_return SendClaim{SendClaim::Result::settled, {}};
    if (row && row->state == State::unknown)
        co_return SendClaim{SendClaim::Result::held, {}};
    co_return SendClaim{SendClaim::Result::gone, {}};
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
