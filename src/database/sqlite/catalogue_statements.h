#pragma once

#include "database/database.h"
#include "database/schema/table_columns.h"

#include <QCoro/QCoroTask>

#include <functional>

// Statements shared by the four catalogue stores.

// The console texts of one catalogue insert.
struct CatalogueInsertTexts {
    const char* starting; // before the statement
    const char* done;     // after it
    const char* failed;   // the error when the row id comes back 0
    const char* errorPrefix;
};

// What is written with a row, in its transaction, given its row id.
using CatalogueRowFollowUp = std::function<void(SqliteConnection&, long long rowId)>;

// Writes one row of a catalogue table from a map (no conflict clause, so an
// id that exists is refused) and gives its row id; with a follow-up, the row
// and what the follow-up writes are one transaction. Every failure is
// written to the console with the error prefix and rethrown unchanged, so a
// refused key still arrives as an SqlError the caller can tell apart.
QCoro::Task<long long> insertCatalogueRow(Database* db, const TableColumns& columns, Json map,
                                          CatalogueInsertTexts texts, CatalogueRowFollowUp followUp = {});

// Every row of a plain listing statement, logged first as "📌 Executing
// Query: "; on an error the console line with the prefix and an empty list.
QCoro::Task<Rows> listCatalogueRows(Database* db, std::string sql, const char* errorPrefix);

// The current local time as the stores write it (ISO-8601 with "T").
std::string storeNow();
