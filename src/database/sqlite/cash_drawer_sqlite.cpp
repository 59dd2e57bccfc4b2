/*
 * Keeps the history of drawer openings, with different answers to failure on each side. A failed
 * read is logged and gives an empty list unless the file is damaged, while a failed write is
 * logged and thrown on, so an opening that was not stored cannot pass for a stored one.
 */
#include "database/sqlite/cash_drawer_sqlite.h"

#include "database/sql_error.h"
#include "helpers/clock.h"
#include "helpers/log.h"

#include <stdexcept>

QCoro::Task<Rows> CashDrawerSqlite::getCashDrawers() {
    try {
        Database* db = co_await m_dbHelper.database();
        co_return co_await db->rawQuery("SELECT * FROM cash_drawer_history");
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error fetching cash drawer history: ") + e.what());
        // Comes after the log line, so damage is logged too, and before the empty answer, which
        // would otherwise hide it.
        SqlError::passOnDamage(e);
        co_return Rows{};
    }
}

QCoro::Task<long long> CashDrawerSqlite::insertCashDrawer(std::string openingDate, std::string openingTime,
                                                          std::optional<std::string> reason,
                                                          std::string username) {
    try {
        Database* db = co_await m_dbHelper.database();
        Json row = Json::object();
        row["username"] = username;
        row["reason"] = reason.value_or("");
        row["opening_date"] = openingDate;
        row["opening_time"] = openingTime;
        row["created_at"] = Clock::localNow().toIso8601();
        const long long id =
            co_await db->insert("cash_drawer_history", row, ConflictRule::None, Durability::Full);
        // Thrown inside the try, so the handler below logs it and rethrows it like a database
        // error.
        if (id == 0)
            throw std::runtime_error("❌ Failed to insert cash drawer history");
        Log::line("✅ Cash drawer history inserted successfully");
        co_return id;
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error while inserting cash drawer history: ") + e.what());
        throw;
    }
}

QCoro::Task<Json> CashDrawerSqlite::addCashDrawer(std::string openingDate, std::string openingTime,
                                                  std::optional<std::string> reason, std::string username) {
    // The row id is not needed: a failure leaves as an exception, so the success map is built only
    // after a stored row.
    co_await insertCashDrawer(std::move(openingDate), std::move(openingTime), std::move(reason),
                              std::move(username));
    co_return Json{{"status", "success"}, {"message", "Record inserted locally"}};
}
