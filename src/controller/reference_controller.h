#pragma once

#include "controller/download_result.h"
#include "controller/master_data.h"
#include "controller/reference_kind_row.h"
#include "database/mssql/mssql_connection.h"
#include "database/mssql/reference_mssql_store.h"
#include "database/sqlite/reference_sqlite_store.h"
#include "database/stores.h"
#include "helpers/json.h"
#include "helpers/log.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

// What every reference-data controller does, for the kind it is made with:
// reads and writes go to the store that selectedServer names at each call,
// and a download copies the kind from the back office record by record.
template <typename Record> class ReferenceController {
public:
    explicit ReferenceController(const ReferenceKindRow<Record>& kind)
        : m_kind(kind), m_mssql(MSSQLConnection::instance(), kind.table(), kind.storeTexts),
          m_sqlite(kind.table(), kind.storeTexts) {}

    // Every stored record, or those the filter selects. A row that the
    // record's reader rejects throws to the caller.
    QCoro::Task<std::vector<Record>> read(std::optional<long long> filter = std::nullopt) {
        const Json rows = co_await chosen().rows(filter);
        if (m_kind.listLine)
            Log::line(m_kind.listLine + rows.dump());
        co_return MasterData::fromRows(rows, &Record::fromJson);
    }

    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> download() {
        std::function<QCoro::Task<std::vector<Record>>()> fetch = m_kind.fetch;
        std::function<QCoro::Task<Json>(Record)> write = [this](Record record) {
            return add(std::move(record));
        };
        std::function<std::string(const Record&)> describe;
        if (m_kind.describe)
            describe = m_kind.describe;
        return MasterData::download<Record>(m_kind.word, std::move(fetch), std::move(write),
                                            std::move(describe));
    }

    // A status map; throws where the chosen store's insert throws.
    QCoro::Task<Json> add(Record record) {
        if (m_kind.prepare)
            m_kind.prepare(record);
        co_return co_await chosen().insert(std::move(record));
    }

private:
    ReferenceStore<Record>& chosen() { return Stores::chosen<ReferenceStore<Record>>(m_sqlite, m_mssql); }

    const ReferenceKindRow<Record>& m_kind;
    ReferenceMssqlStore<Record> m_mssql;
    ReferenceSqliteStore<Record> m_sqlite;
};
