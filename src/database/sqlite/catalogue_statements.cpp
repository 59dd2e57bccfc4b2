#include "database/sqlite/catalogue_statements.h"

#include "database/sql_error.h"
#include "helpers/clock.h"
#include "helpers/log.h"

#include <stdexcept>

std::string storeNow() {
    return Clock::localNow().toIso8601();
}

QCoro::Task<long long> insertCatalogueRow(Database* db, const TableColumns& columns, Json map,
                                          CatalogueInsertTexts texts) {
    try {
        Log::line(texts.starting);
        Json row = columns.row(map, storeNow());
        const long long id = co_await db->insert(columns.table(), std::move(row));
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
        Log::line("📌 Executing Query: " + sql);
        co_return co_await db->rawQuery(std::move(sql));
    } catch (const std::exception& e) {
        Log::line(std::string(errorPrefix) + e.what());
        SqlError::passOnDamage(e);
        co_return Rows{};
    }
}
