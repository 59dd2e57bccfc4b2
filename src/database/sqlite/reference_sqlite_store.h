#pragma once

#include "database/database_helper.h"
#include "database/reference_store.h"
#include "database/sqlite/reference_sqlite.h"
#include "database/store_status.h"
#include "helpers/log.h"

// The local store of one reference-data kind behind the controllers' face:
// its rows as they are, a row id turned into the kind's status map.
template <typename Record> class ReferenceSqliteStore : public ReferenceStore<Record> {
public:
    ReferenceSqliteStore(const ReferenceTable<Record>& table, ReferenceStoreTexts texts)
        : m_dbHelper(DatabaseHelper::instance()), m_table(table), m_texts(texts) {}

    QCoro::Task<Json> rows(std::optional<long long> filter) override {
        Json list = Json(co_await ReferenceSqlite::read(m_dbHelper, m_table.info, filter));
        if (m_texts.localRowsLine)
            Log::line(m_texts.localRowsLine + list.dump());
        co_return list;
    }

    QCoro::Task<Json> insert(Record record) override {
        const Json answer = co_await ReferenceSqlite::insertAnswer(m_dbHelper, m_table, std::move(record));
        if (!answer.is_number_integer())
            co_return answer;
        co_return StoreStatus::fromRowId(answer.get<long long>(), m_texts.inserted, m_texts.notInserted);
    }

private:
    DatabaseHelper& m_dbHelper;
    const ReferenceTable<Record>& m_table;
    ReferenceStoreTexts m_texts;
};
