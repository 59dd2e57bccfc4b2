/*
 * Stores and edits sales in the sells, product_sell and payments tables of the local SQLite file.
 * Writes build their rows first and then hand the database either one update or a lambda run as a
 * transaction, so an exception thrown inside undoes every step of it. A new sale takes its invoice
 * number in the transaction that writes its header, and its lines and payments follow because they
 * need the header's id. Most methods end in a catch that logs the error and then answers empty,
 * gives an error map or throws on.
 */
#include "database/sqlite/sell_sqlite.h"

#include "database/sell_rows.h"
#include "database/sql_error.h"

#include "helpers/clock.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "model/read_rules.h"

#include <climits>
#include <stdexcept>
#include <string_view>

namespace {
using ReadRules::valueOrNull;

// Newest means the highest id, not the highest number. Soft-deleted sales are not filtered out, so
// their numbers still count as taken.
constexpr const char* kNewestInvoiceSql = "SELECT invoice_no FROM sells ORDER BY id DESC LIMIT 1";

std::string errorText(const std::exception& e) {
    return e.what();
}

// The row of a new sale; invoice_no is filled in when the number is taken.
Json newSaleRow(const Json& sell) {
    Json row = SellRows::newSaleRow(sell);
    row["created_at"] = Clock::localNow().toSpaced();
    row["updated_at"] = Clock::localNow().toSpaced();
    return row;
}

using SellRows::newLineRow;
using SellRows::padded;
using SellRows::paymentRow;

// Splits "<non-digits><digits>" (the whole text); false when it is not of that
// form; throws when the number does not fit.
bool splitInvoice(const std::string& text, std::string& prefix, long long& number) {
    // For "W00041" the last non-digit is at 0, so digitsAt is 1, the prefix "W" and the number 41.
    // With no non-digit at all, npos + 1 wraps to 0, which the next check rejects along with a
    // text that ends in a non-digit.
    const size_t digitsAt = text.find_last_not_of("0123456789") + 1;
    if (digitsAt == 0 || digitsAt == text.size())
        return false;
    // The caller's prefix is overwritten before the digit check, so a false return can leave it
    // changed: "A1-007" gives "A1-" and is then refused for its inner digit.
    prefix = text.substr(0, digitsAt);
    if (prefix.find_first_of("0123456789") != std::string::npos)
        return false;
    const auto parsed = ReadRules::wholeNumber(std::string_view(text).substr(digitsAt));
    if (!parsed)
        throw std::out_of_range("invoice number too large: " + text);
    number = *parsed;
    return true;
}

// The newest sale's prefix and number + 1, else the configured first number.
// Throws on an unreadable newest number.
std::string nextInvoiceNumber(SqliteConnection& c, const std::string& setting) {
    std::string prefix = "W";
    long long first = 1;
    // Both values are set again because a refused setting may already have replaced the prefix.
    if (!splitInvoice(setting, prefix, first)) {
        prefix = "W";
        first = 1;
    }
    const Rows newest = c.rawQuery(kNewestInvoiceSql);
    if (!newest.empty()) {
        const Json value = valueOrNull(newest.front(), "invoice_no");
        // A null or non-text number on the newest sale is an error, not a reason to start again at
        // the first number; numberFor turns it into the raw setting.
        if (!value.is_string())
            throw JsonKindError("the newest invoice_no is not a text");
        std::string newestPrefix;
        long long number = 0;
        if (splitInvoice(value.get<std::string>(), newestPrefix, number)) {
            // Adding 1 to the largest long long would overflow, which is undefined for signed
            // numbers.
            if (number == LLONG_MAX)
                throw std::out_of_range("invoice number too large: " + value.get<std::string>());
            // The newest sale's own prefix wins over the configured one: after "W00041" comes
            // "W00042", even when the setting has another prefix.
            return newestPrefix + padded(number + 1);
        }
    }
    // Reached with no sales yet, and also when the newest number is a text that does not split
    // into prefix and digits.
    return prefix + padded(first);
}

// Carries the error out of the database work beside the number, so that the callers can log it
// after the work has finished.
struct Numbered {
    std::string number;
    std::optional<std::string> error;
};

// Never fails: an unreadable number gives the raw setting and the error.
Numbered numberFor(SqliteConnection& c, const std::string& setting) {
    try {
        return {nextInvoiceNumber(c, setting), std::nullopt};
    } catch (const std::exception& e) {
        // The one kind of error that does leave this function is a damaged file; the sale's
        // transaction must then fail instead of going on with the raw setting.
        SqlError::passOnDamage(e);
        return {setting, errorText(e)};
    }
}

// Does nothing when the number was read normally. The sale itself is stored in both cases, so this
// line can stand before a success line.
void logNumberError(const Numbered& numbered) {
    if (numbered.error)
        Log::line("❌ Error fetching invoice number: " + *numbered.error);
}

// Called before the database work starts; the work gets its own copy of the text.
std::string invoiceSetting() {
    return Settings::instance().getString(SettingsKeys::defaultInvoiceNumber,
                                          SettingsKeys::defaultInvoiceNumberDefault);
}

// Takes the number and writes the header in the caller's transaction.
std::pair<long long, Numbered> insertNumberedHeader(SqliteConnection& c, Json& row,
                                                    const std::string& setting) {
    // Reading the newest number and inserting the header must stay in one transaction; otherwise
    // two sales stored at the same time could read the same newest number. The number is written
    // into the caller's row, which is why the calling lambdas are mutable.
    Numbered numbered = numberFor(c, setting);
    row["invoice_no"] = numbered.number;
    const long long id = c.insert("sells", row);
    // A row id of 0 counts as a failed insert, and the throw rolls back the transaction.
    if (id == 0)
        throw std::runtime_error("❌ Failed to insert sell");
    return {id, std::move(numbered)};
}

// Turns a row id of 0 into an exception, so that a sale is not committed with a line lacking.
void insertLineRow(SqliteConnection& c, const Json& row) {
    if (c.insert("product_sell", row) == 0)
        throw std::runtime_error("❌ Failed to insert product sell");
}

// The exception's text follows the prefix unchanged, so a failed header update reads "❌ Error
// while updating Sell: ❌ Failed to update sell".
Json errorMap(const char* prefix, const std::exception& e) {
    return Json{{"status", "error"}, {"message", prefix + errorText(e)}};
}
} // namespace

SellSqlite::SellSqlite(Durability durability)
    : m_dbHelper(DatabaseHelper::instance()), m_durability(durability) {}

QCoro::Task<Rows> SellSqlite::getSells(std::optional<long long> id, std::optional<long long> isSuspend,
                                       std::optional<long long> isSync) {
    try {
        Database* db = co_await m_dbHelper.database();
        const SellRows::ListFilter filter = SellRows::listFilter(id, isSuspend, isSync);
        const std::string sql = "SELECT * FROM sells WHERE " + filter.where + " ORDER BY id DESC LIMIT 200";
        const SqlArgs args = filter.args;
        // The sales and their child rows are read in one piece of work on one connection. Each
        // sale costs two more queries, so a full list of 200 takes 401.
        auto work = [sql, args](SqliteConnection& c) {
            Rows sells = c.rawQuery(sql, args);
            for (Json& sale : sells) {
                const SqlArgs saleId{sale["id"]};
                sale["products"] = c.rawQuery("SELECT * FROM product_sell WHERE sell_id = ?", saleId);
                sale["payments"] = c.rawQuery("SELECT * FROM payments WHERE sell_id = ?", saleId);
            }
            return sells;
        };
        co_return co_await db->run(work);
    } catch (const std::exception& e) {
        // Logged before passOnDamage, so a damaged file also leaves its line on the console before
        // the error is thrown.
        Log::line("❌ Error fetching sells: " + errorText(e));
        SqlError::passOnDamage(e);
        co_return Rows{};
    }
}

QCoro::Task<std::optional<StoredSell>> SellSqlite::insertCompleteSell(SellModel sell) {
    try {
        Database* db = co_await m_dbHelper.database();
        // All rows are built before the transaction starts, so a record that cannot be converted
        // fails before anything is written.
        Json header = newSaleRow(sell.toJson());
        std::vector<Json> lines;
        // The sale has no id yet: lines carry null and payments 0 as sell_id until the header
        // insert gives the real one.
        for (const ProductSellModel& line : sell.products)
            lines.push_back(newLineRow(line.toJson(), nullptr));
        std::vector<Json> payments;
        for (const PaymentModel& payment : sell.payments)
            payments.push_back(paymentRow(payment.toJson(), 0));
        auto work = [setting = invoiceSetting(), header = std::move(header), lines = std::move(lines),
                     payments = std::move(payments)](SqliteConnection& c) mutable {
            // The header goes first because its id is put into each line and payment below. An
            // exception from a later insert takes the header, and with it the number, back too.
            auto [id, numbered] = insertNumberedHeader(c, header, setting);
            for (Json& line : lines) {
                line["sell_id"] = id;
                insertLineRow(c, line);
            }
            for (Json& payment : payments) {
                payment["sell_id"] = id;
                c.insert("payments", payment);
            }
            return std::make_pair(StoredSell{id, numbered.number}, numbered);
        };
        const auto [stored, numbered] = co_await db->transaction(work, m_durability);
        // Runs after the transaction has returned, so a sale that was rolled back does not log a
        // number error.
        logNumberError(numbered);
        Log::line("✅ Sell Inserted Successfully");
        co_return stored;
    } catch (const std::exception& e) {
        Log::line("❌ Error inserting Sell: " + errorText(e));
        SqlError::passOnDamage(e);
        co_return std::nullopt;
    }
}

QCoro::Task<Json> SellSqlite::insertSell(Json sell) {
    try {
        Database* db = co_await m_dbHelper.database();
        auto work = [setting = invoiceSetting(), row = newSaleRow(sell)](SqliteConnection& c) mutable {
            return insertNumberedHeader(c, row, setting);
        };
        const auto [id, numbered] = co_await db->transaction(work, m_durability);
        logNumberError(numbered);
        Log::line("✅ Sell Inserted Successfully");
        co_return Json{{"sellId", id}, {"invoiceNumber", numbered.number}};
    } catch (const std::exception& e) {
        Log::line("❌ Error inserting Sell: " + errorText(e));
        // Unlike insertCompleteSell, this passes every error on to the caller.
        throw;
    }
}

QCoro::Task<std::string> SellSqlite::getNextInvoiceNumber() {
    // Read outside the try so that the catch can still answer with it.
    const std::string setting = invoiceSetting();
    try {
        Database* db = co_await m_dbHelper.database();
        // Only a preview: nothing is reserved, and a sale stored in the meantime takes this
        // number.
        auto work = [setting](SqliteConnection& c) { return numberFor(c, setting); };
        const Numbered numbered = co_await db->run(work);
        logNumberError(numbered);
        co_return numbered.number;
    } catch (const std::exception& e) {
        Log::line("❌ Error fetching invoice number: " + errorText(e));
        SqlError::passOnDamage(e);
        co_return setting;
    }
}

QCoro::Task<std::optional<std::string>> SellSqlite::getInvoiceNumber(long long sellId) {
    try {
        Database* db = co_await m_dbHelper.database();
        const SqlArgs args{sellId};
        const Rows rows = co_await db->rawQuery("SELECT invoice_no FROM sells WHERE id = ?", args);
        // A missing sale, a null number and a number that is not a text all give none.
        if (rows.empty())
            co_return std::nullopt;
        const Json value = valueOrNull(rows.front(), "invoice_no");
        co_return value.is_string() ? std::optional<std::string>(value.get<std::string>()) : std::nullopt;
    } catch (const std::exception& e) {
        Log::line("❌ Error fetching Invoice Number: " + errorText(e));
        SqlError::passOnDamage(e);
        co_return std::nullopt;
    }
}

QCoro::Task<void> SellSqlite::insertProductSell(Json line) {
    try {
        Database* db = co_await m_dbHelper.database();
        // The sale id comes from the map itself and is null when the map has none.
        auto work = [row = newLineRow(line, valueOrNull(line, "sell_id"))](SqliteConnection& c) {
            insertLineRow(c, row);
        };
        co_await db->transaction(work, m_durability);
    } catch (const std::exception& e) {
        Log::line("❌ Error inserting Product Sell: " + errorText(e));
        throw;
    }
}

QCoro::Task<void> SellSqlite::insertPayments(std::vector<Json> payments, long long sellId) {
    try {
        Database* db = co_await m_dbHelper.database();
        std::vector<Json> rows;
        for (const Json& payment : payments)
            rows.push_back(paymentRow(payment, sellId));
        // One transaction for the whole list: if the third of three inserts throws, the first two
        // are undone.
        auto work = [rows = std::move(rows)](SqliteConnection& c) {
            for (const Json& row : rows)
                c.insert("payments", row);
        };
        co_await db->transaction(work, m_durability);
    } catch (const std::exception& e) {
        Log::line("❌ Error inserting Payments: " + errorText(e));
        throw;
    }
}

QCoro::Task<Json> SellSqlite::updateSell(long long sellId, Json sell) {
    try {
        Database* db = co_await m_dbHelper.database();
        Json row = SellRows::editedSaleRow(sell);
        row["updated_at"] = Clock::localNow().toIso8601();
        const SqlArgs args{sellId};
        const int changed = co_await db->update("sells", row, "id = ?", args, m_durability);
        // No changed row means that no sale has this id; the throw ends in the catch below and
        // becomes the error map.
        if (changed < 1)
            throw std::runtime_error("❌ Failed to update sell");
        Log::line("✅ Sell Updated Successfully");
        // A separate read after the update has been committed. If it finds no number, invoice_no
        // is null and the answer is still a success.
        const std::optional<std::string> invoiceNo = co_await getInvoiceNumber(sellId);
        co_return Json{
            {"status", "success"}, {"invoice_no", JsonUtil::orNull(invoiceNo)}, {"sellId", sellId}};
    } catch (const std::exception& e) {
        Log::line("❌ Error updating Sell: " + errorText(e));
        co_return errorMap("❌ Error while updating Sell: ", e);
    }
}

QCoro::Task<Json> SellSqlite::updateProductSell(long long sellId, std::vector<Json> lines) {
    try {
        Database* db = co_await m_dbHelper.database();
        auto work = [sellId, incoming = SellRows::incomingLines(lines, sellId)](SqliteConnection& c) {
            const SqlArgs saleArgs{sellId};
            // The order by id fixes which stored row is the n-th of its variation, and so which
            // given line it is paired with.
            const Rows stored = c.rawQuery(
                "SELECT id, variation_id, quantity FROM product_sell WHERE sell_id = ? ORDER BY id",
                saleArgs);
            // With rows 5 and 6 stored for variation 7 in quantities 2 and 3, and one given line
            // of it, row 5 is updated, row 6 deleted, and existingVariation holds 5 for "7".
            const SellRows::Reconciliation plan = SellRows::reconcile(stored, incoming);
            for (const auto& step : plan.steps) {
                // step.line is an index into incoming, whose entries hold both an update row and
                // an insert row; the plan decides which is used.
                if (step.update)
                    c.update("product_sell", incoming[step.line].updateRow, "id = ?", SqlArgs{step.rowId});
                else
                    insertLineRow(c, incoming[step.line].insertRow);
            }
            int deleted = 0;
            for (const long long rowId : plan.deletedRowIds)
                deleted += c.remove("product_sell", "id = ?", SqlArgs{rowId});
            return std::make_pair(plan.existingVariation, deleted);
        };
        const auto [existing, deleted] = co_await db->transaction(work, m_durability);
        if (deleted > 0)
            Log::line("✅ Deleted removed Product Sell records");
        co_return Json{{"status", "success"},
                       {"message", "Product sell updated successfully"},
                       {"existingVariation", existing}};
    } catch (const std::exception& e) {
        Log::line("❌ Error updating Product Sell: " + errorText(e));
        co_return errorMap("❌ Error while updating Product Sell: ", e);
    }
}

QCoro::Task<Json> SellSqlite::updatePayments(long long sellId, std::vector<Json> payments) {
    try {
        Database* db = co_await m_dbHelper.database();
        std::vector<Json> rows;
        for (const Json& payment : payments)
            rows.push_back(paymentRow(payment, sellId));
        auto work = [sellId, rows = std::move(rows)](SqliteConnection& c) {
            // Removal and inserts share the transaction, so a failed insert brings the old
            // payments back. An empty list leaves the sale without payments.
            c.remove("payments", "sell_id = ?", SqlArgs{sellId});
            for (const Json& row : rows)
                c.insert("payments", row);
        };
        co_await db->transaction(work, m_durability);
        co_return Json{{"status", "success"}, {"message", "Payments replaced successfully"}};
    } catch (const std::exception& e) {
        Log::line("❌ Error replacing Payments: " + errorText(e));
        co_return errorMap("❌ Error while replacing Payments: ", e);
    }
}

QCoro::Task<void> SellSqlite::updateSellSyncStatus(std::string invoiceNoOrUpdate, long long value) {
    try {
        Database* db = co_await m_dbHelper.database();
        Json row = Json::object();
        SqlArgs args;
        std::string where;
        // The word decides what value means: a local sale id here, the server's sale id in the
        // other branch. This branch leaves a stored online_sale_id as it is.
        if (invoiceNoOrUpdate == updateWord) {
            row["is_sync"] = 0;
            where = "id = ?";
            args.push_back(value);
        } else {
            row["is_sync"] = 1;
            row["online_sale_id"] = value;
            where = "invoice_no = ?";
            args.push_back(invoiceNoOrUpdate);
        }
        co_await db->update("sells", row, where, args, m_durability);
    } catch (const std::exception& e) {
        Log::line("❌ Error updating Sell Sync Status: " + errorText(e));
        SqlError::passOnDamage(e);
    }
}

// There is no catch, so the caller learns of a failed write. An id that no sale has changes
// nothing and is not reported.
QCoro::Task<void> SellSqlite::markSellSynchronised(long long sellId, long long onlineSaleId) {
    Database* db = co_await m_dbHelper.database();
    Json row = Json::object();
    row["is_sync"] = 1;
    row["online_sale_id"] = onlineSaleId;
    const SqlArgs args{sellId};
    co_await db->update("sells", row, "id = ?", args, m_durability);
}

QCoro::Task<Json> SellSqlite::softDeleteSell(long long sellId) {
    try {
        Database* db = co_await m_dbHelper.database();
        Json row = Json::object();
        // Only the header is stamped; the sale's lines and payments stay stored.
        row["deleted_at"] = Clock::localNow().toIso8601();
        const SqlArgs args{sellId};
        co_await db->update("sells", row, "id = ?", args, m_durability);
        co_return Json{{"status", "success"}, {"message", "Sell soft deleted successfully"}};
    } catch (const std::exception& e) {
        co_return errorMap("❌ Error while soft deleting Sell: ", e);
    }
}

QCoro::Task<std::optional<long long>> SellSqlite::getOnlineSaleId(long long sellId) {
    try {
        Database* db = co_await m_dbHelper.database();
        const SqlArgs args{sellId};
        const Rows rows = co_await db->rawQuery("SELECT online_sale_id FROM sells WHERE id = ?", args);
        // A missing sale and a sale without a server id are treated alike, both giving none.
        const Json value = rows.empty() ? Json(nullptr) : valueOrNull(rows.front(), "online_sale_id");
        if (value.is_null()) {
            Log::line("❌ No online_sale_id found for Sell ID: " + std::to_string(sellId));
            co_return std::nullopt;
        }
        if (!value.is_number_integer())
            throw JsonKindError("online_sale_id is not a whole number");
        Log::line("✅ Retrieved Online Sale ID: " + value.dump() + " for Sell ID: " + std::to_string(sellId));
        co_return value.get<long long>();
    } catch (const std::exception& e) {
        Log::line("❌ Error while fetching Online Sale ID: " + errorText(e));
        SqlError::passOnDamage(e);
        co_return std::nullopt;
    }
}

QCoro::Task<bool> SellSqlite::updateSellShippingStatus(std::optional<long long> waiterId,
                                                       std::string onlineSaleId,
                                                       std::optional<std::string> shippingStatus) {
    Json row = Json::object();
    // A value not given stays out of the row, so its column keeps what is stored. With neither
    // given, the method returns before it opens the database.
    if (shippingStatus)
        row["status"] = *shippingStatus;
    if (waiterId)
        row["res_waiter_id"] = *waiterId;
    if (row.empty()) {
        Log::line("⚠️ No fields to update.");
        co_return false;
    }
    try {
        Database* db = co_await m_dbHelper.database();
        // Bound as text, the id compares with the integer column as a number.
        const SqlArgs args{onlineSaleId};
        const int changed = co_await db->update("sells", row, "online_sale_id = ?", args, m_durability);
        // False covers both no sale with this server id and, from the catch below, a failed
        // update.
        co_return changed >= 1;
    } catch (const std::exception& e) {
        Log::line("❌ Error updating Sell Shipping Status: " + errorText(e));
        SqlError::passOnDamage(e);
        co_return false;
    }
}
