#include "controller/store_sync_marks.h"

#include "database/mssql/mssql_connection.h"
#include "database/mssql/sell_mssql_store.h"
#include "database/sqlite/sell_sqlite.h"
#include "database/stores.h"
#include "helpers/log.h"
#include "model/read_rules.h"

#include <QUuid>

StoreSyncMarks::StoreSyncMarks(SalePostMarks file) : m_file(std::move(file)) {}

SyncMarks& StoreSyncMarks::shared() {
    static StoreSyncMarks marks;
    return marks;
}

SalePostMarks::Mark StoreSyncMarks::current(const std::string& entry, bool fresh) {
    std::optional<SalePostMarks::Mark> mark = fresh ? std::nullopt : m_file.find(entry);
    if (!mark || mark->key.empty()) {
        mark = SalePostMarks::Mark{QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(), false};
        m_file.put(entry, *mark);
    }
    return *mark;
}

std::string StoreSyncMarks::idempotencyKey(const SaleRef& sale, bool fresh) {
    return current(sale.entry(), fresh).key;
}

void StoreSyncMarks::markSent(const SaleRef& sale) {
    const std::string entry = sale.entry();
    SalePostMarks::Mark mark = current(entry, false);
    mark.sent = true;
    m_file.put(entry, mark);
}

void StoreSyncMarks::clearSent(const SaleRef& sale) {
    const std::string entry = sale.entry();
    std::optional<SalePostMarks::Mark> mark = m_file.find(entry);
    if (!mark || !mark->sent)
        return;
    mark->sent = false;
    m_file.put(entry, *mark);
}

bool StoreSyncMarks::isSent(const SaleRef& sale) {
    try {
        const std::optional<SalePostMarks::Mark> mark = m_file.find(sale.entry());
        return mark && mark->sent;
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Sale post marks unreadable: ") + e.what());
        return true;
    }
}

QCoro::Task<bool> StoreSyncMarks::markSynchronised(SaleRef sale, long long onlineId) {
    const std::string entry = sale.entry();
    SellSqlite local;
    SellMSSQLStore server(MSSQLConnection::instance());
    SellStore& store = Stores::chosen<SellStore>(local, server);
    try {
        co_await store.updateSellSyncStatus(sale.invoiceNo, onlineId);
        // The stores only log a failed write: read the mark back.
        const Rows rows = co_await store.getSells(sale.sellId, std::nullopt, std::nullopt);
        const Json sync = rows.empty() ? Json() : rows.front().value("is_sync", Json());
        const bool marked =
            (sync.is_boolean() ? sync.get<bool>() : sync == 1) &&
            ReadRules::wholeNumberOf(rows.front().value("online_sale_id", Json())) == onlineId;
        if (!marked)
            co_return false;
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error marking the sale synchronised: ") + e.what());
        co_return false;
    }
    try {
        m_file.remove(entry);
    } catch (const std::exception& e) {
        // The store holds the truth now; a stale entry only keeps a key.
        Log::line(std::string("⚠️ Sale post mark not dropped: ") + e.what());
    }
    co_return true;
}
