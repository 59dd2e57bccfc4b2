/*
 * Runs the inserts and listings that the table stores hand over, and writes their console lines.
 * An insert turns the caller's map into a row by the table's columns and the current local time,
 * then writes it alone or with its follow-up. Insert failures go on to the caller, while a listing
 * can answer one with an empty list.
 */
#include "database/sqlite/catalogue_statements.h"

#include "database/sql_error.h"
#include "helpers/clock.h"
#include "helpers/log.h"

#include <stdexcept>

std::string storeNow() {
    return Clock::localNow().toIso8601();
}

QCoro::Task<long long> insertCatalogueRow(Database* db, const TableColumns& columns, Json map,
                                          CatalogueInsertTexts texts, CatalogueRowFollowUp followUp) {
    try {
        Log::line(texts.starting);
        Json row = columns.row(map, storeNow());
        long long id = 0;
        if (followUp) {
            // Named first: GCC 12 destroys a lambda made inside a co_await operand twice.
            auto write = [table = columns.table(), row = std::move(row),
                          followUp = std::move(followUp)](SqliteConnection& c) {
                const long long rowId = c.insert(table, row);
                // Skipped for row id 0, since the follow-up would have no row to refer to; the
                // check after the transaction reports that case.
                if (rowId != 0)
                    followUp(c, rowId);
                return rowId;
            };
            id = co_await db->transaction(std::move(write));
        } else {
            id = co_await db->insert(columns.table(), std::move(row));
        }
        // Thrown inside the try, so the handler below logs it with the prefix like a database
        // error.
        if (id == 0)
            throw std::runtime_error(texts.failed);
        Log::line(texts.done);
        co_return id;
    } catch (const std::exception& e) {
        Log::line(std::string(texts.errorPrefix) + e.what());
        throw;
    }
}

QCoro::Task<Rows> listCatalogueRows(Database* db, std::string sql, const char* errorPrefix) {
    try {
        // Logged before the next line moves the text away.
        Log::line("📌 Executing Query: " + sql);
        co_return co_await db->rawQuery(std::move(sql));
    } catch (const std::exception& e) {
        Log::line(std::string(errorPrefix) + e.what());
        SqlError::passOnDamage(e);
        co_return Rows{};
    }
}
