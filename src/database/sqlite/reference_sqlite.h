#pragma once

#include "database/database_helper.h"
#include "database/schema/reference_columns.h"
#include "helpers/clock.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// What the SQLite store of one reference-data kind says and does beyond its
// table: how its read behaves, what its insert yields and the console texts.
struct SqliteKindTexts {
    enum class Read {
        Guarded,   // filter by column; rows or "No data found" on the console, errors give no rows
        Unguarded, // filter by column; no console line, errors reach the caller
        Statement, // "SELECT * FROM table"; errors give no rows
    };
    enum class Result { RowId, StatusMap };

    Read read;
    const char* readErrorPrefix; // Guarded and Statement reads
    // Guarded: the rows found are counted on the console instead of shown
    // (waiter rows carry bank and identity details).
    bool countRowsOnly;
    // Statement: the query line with its arguments at every read, not only unfiltered.
    bool logQueryWithArgs;
    ConflictRule conflict;
    bool announceInsert;      // "📌 Inserting <kind>..." first
    const char* insertedLine; // after a stored row; nullptr: none
    bool insertedLineWithId;  // the row id follows insertedLine
    Result result;
    const char* zeroRowIdMessage; // a row id of 0 counts as failure; nullptr: not checked
    const char* errorPrefix;
    bool logInsertError;        // the error prefix line on the console (always for RowId)
    const char* successMessage; // StatusMap
};

// The one implementation behind the reference-data SQLite stores: each store
// class names its kind and this walks the kind's description.
class ReferenceSqlite {
public:
    static const SqliteKindTexts& texts(ReferenceKind kind);

    static QCoro::Task<Rows> read(DatabaseHelper& helper, const ReferenceTableInfo& table,
                                  std::optional<long long> filter);

    // Kinds whose insert yields the row id and throws on failure.
    template <typename Record>
    static QCoro::Task<long long> insertRowId(DatabaseHelper& helper, const ReferenceTable<Record>& table,
                                              Record record) {
        return insertForRowId(helper, table.info, rowMaker(table, std::move(record)));
    }
    // Either answer, as the kind's insert gives it: the row id as a JSON
    // integer, or the status map.
    template <typename Record>
    static QCoro::Task<Json> insertAnswer(DatabaseHelper& helper, const ReferenceTable<Record>& table,
                                          Record record) {
        return insert(helper, table.info, rowMaker(table, std::move(record)));
    }
    // Kinds whose insert yields a status map and never throws.
    template <typename Record>
    static QCoro::Task<Json> insertStatus(DatabaseHelper& helper, const ReferenceTable<Record>& table,
                                          Record record) {
        return insert(helper, table.info, rowMaker(table, std::move(record)));
    }

private:
    template <typename Record>
    static std::function<Json()> rowMaker(const ReferenceTable<Record>& table, Record record) {
        return [&table, record = std::move(record)] {
            return table.columns.row(record, std::function<Json()>(&ReferenceSqlite::now));
        };
    }
    // Local time without zone, read afresh for every stamped column.
    static Json now() { return Clock::localNow().toIso8601(); }

    static QCoro::Task<Json> insert(DatabaseHelper& helper, const ReferenceTableInfo& table,
                                    std::function<Json()> makeRow);
    static QCoro::Task<long long> insertForRowId(DatabaseHelper& helper, const ReferenceTableInfo& table,
                                                 std::function<Json()> makeRow);
};
