#pragma once

#include "database/mssql/mssql_connection.h"
#include "database/mssql/mssql_statements.h"
#include "database/mssql/mssql_values.h"
#include "database/mssql/reference_mssql.h"
#include "database/reference_store.h"

// The SQL Server store of one reference-data kind behind the controllers'
// face: its JSON text decoded into rows, its status maps as they are.
template <typename Record> class ReferenceMssqlStore : public ReferenceStore<Record> {
public:
    ReferenceMssqlStore(MSSQLConnection& connection, const ReferenceTable<Record>& table,
                        ReferenceStoreTexts texts)
        : m_connection(connection), m_table(table), m_texts(texts) {}

    QCoro::Task<Json> rows(std::optional<long long> filter) override {
        const std::string text = co_await ReferenceMSSQL::read(m_connection, m_table, filter);
        co_return Json(MSSQLValues::answerRows(text, m_texts.parseErrorLine));
    }

    QCoro::Task<Json> insert(Record record) override {
        co_return co_await ReferenceMSSQL::insert(m_connection, m_table, record);
    }

private:
    MSSQLConnection& m_connection;
    const ReferenceTable<Record>& m_table;
    ReferenceStoreTexts m_texts;
};
