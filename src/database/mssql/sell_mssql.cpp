/*
 * Stores, lists and edits sales with their lines and payments. A new sale runs as one job on the
 * connection's session: take the invoice lock if asked, read the newest number, insert the header,
 * then the lines and payments under the id that came back. Edits build their statements first and
 * replace or reconcile the child rows in one transaction. Console lines about a stored sale are
 * written after its commit. Most failures become a logged line with an empty result or an error
 * map, while markSellSynchronised and getInvoiceNumber let database errors through.
 */
#include "database/mssql/sell_mssql.h"

#include "database/mssql/mssql_statements.h"
#include "database/mssql/mssql_values.h"
#include "database/sell_rows.h"
#include "helpers/clock.h"
#include "helpers/log.h"
#include "helpers/outside_json.h"
#include "model/read_rules.h"

#include <climits>
#include <stdexcept>

namespace {
using ReadRules::valueOrNull;

// Held by the inserting transaction from before the newest number is read
// until the new sale is committed, so another terminal's insert cannot come
// in between. It needs no right beyond the login's own tables.
constexpr const char* kInvoiceLockSql =
    "DECLARE @result INT; EXEC @result = sp_getapplock @Resource = N'pos_sells_invoice_no', "
    "@LockMode = N'Exclusive', @LockOwner = N'Transaction', @LockTimeout = 10000; SELECT @result AS result";
// Newest means the highest id, not the highest number, so numbering goes on from the sale inserted
// last.
constexpr const char* kNewestInvoiceSql = "SELECT TOP 1 invoice_no FROM sells ORDER BY id DESC";

std::string idText(long long id) {
    return std::to_string(id);
}

Json errorMap(const char* prefix, const std::exception& e) {
    return MssqlStatements::status("error", prefix + std::string(e.what()));
}

Rows rowsOf(const std::string& answer) {
    Rows rows;
    // The connection gives empty text for no rows, which is not valid JSON and has to be caught
    // before the parser.
    if (answer.empty())
        return rows;
    for (const Json& row : JsonUtil::parseOutside(answer))
        rows.push_back(row);
    return rows;
}

// Number and message travel together because the number is worked out inside the database job,
// while the message is logged after it has ended.
struct Numbered {
    std::string number;
    std::string line; // what the console is told
};

// "W" and the trailing number of the newest invoice + 1; "W00001" when there
// is none. Throws when the number does not fit.
Numbered numberAfter(const Rows& newest) {
    // No sale at all, a missing column and a NULL number all become null here and lead to the
    // default at the end.
    const Json value = newest.empty() ? Json(nullptr) : valueOrNull(newest.front(), "invoice_no");
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // For "W00041" the last non-digit is at 0, so the digits start at 1 and 41 is read. For a
        // number of digits alone find_last_not_of gives npos, and adding 1 wraps to 0, so the
        // whole text is taken. Text that ends in a letter puts digitsAt at its length and falls
        // through to the default.
        const size_t digitsAt = text.find_last_not_of("0123456789") + 1;
        if (digitsAt < text.size()) {
            const auto number = ReadRules::wholeNumber(std::string_view(text).substr(digitsAt));
            // An empty result means the digits do not fit in a long long; the largest value is
            // refused as well because the + 1 below would overflow.
            if (!number || *number == LLONG_MAX)
                throw std::out_of_range("invoice number too large: " + text);
            // Whatever stood before the digits is dropped: after "A-7" the next number is W
            // followed by the padded 8.
            const std::string next = "W" + SellRows::padded(*number + 1);
            return {next, "✅ Next Invoice Number: " + next};
        }
    }
    return {"W00001", "⚠️ No previous invoice found, using default: W00001"};
}

// Turns an exception from numberAfter into the default number with the reason in its message, so
// numbering trouble does not by itself abort the transaction around it.
Numbered numberOrDefault(const Rows& newest) {
    try {
        return numberAfter(newest);
    } catch (const std::exception& e) {
        return {"W00001", std::string("❌ Error generating invoice number: ") + e.what()};
    }
}

// Must be called inside a transaction, since the lock is owned by it and goes with its commit or
// rollback; there is no separate release. The wait is at most 10000 ms, and the exception thrown
// afterwards makes the caller's job fail before anything is inserted.
void takeInvoiceLock(MSSQLSession& session) {
    const Rows answer = session.query(kInvoiceLockSql);
    const Json result = answer.empty() ? Json(nullptr) : valueOrNull(answer.front(), "result");
    // 0: granted at once, 1: after waiting; below 0: timed out, deadlock, refused.
    if (!result.is_number_integer() || result.get<long long>() < 0)
        throw std::runtime_error("the invoice numbers could not be locked (sp_getapplock answered " +
                                 result.dump() + ")");
}

// A type of its own lets storeSale log a different line for this case. As it derives from
// std::runtime_error, its handler has to stand before the one for std::exception.
class MissingSellId : public std::runtime_error {
public:
    MissingSellId() : std::runtime_error("no id came back for the new sale") {}
};

// Owns all rows of the sale, so they can be moved into the job and outlive the call that built
// them.
struct NewSale {
    Json header;
    std::vector<Json> lines;    // sell_id filled in once known
    std::vector<Json> payments; // likewise
};

struct Inserted {
    long long id = 0;
    Numbered numbered;
};

// One job on the connection's worker: lock, number, header, lines, payments,
// committed together or not at all.
QCoro::Task<Inserted> insertNumbered(MSSQLConnection& connection, bool lock, NewSale sale) {
    // Mutable because the job fills invoice_no and sell_id into its own copy of the rows.
    auto work = [lock, sale = std::move(sale)](MSSQLSession& session) mutable {
        if (lock)
            takeInvoiceLock(session);
        Inserted inserted;
        // Read on the same session after the lock, so with the lock held no other terminal that
        // also takes it can get the same number before this sale is committed.
        inserted.numbered = numberOrDefault(session.query(kNewestInvoiceSql));
        sale.header["invoice_no"] = inserted.numbered.number;
        // The last argument asks for the new row's id as the statement's answer, which is why it
        // runs as a query and not through execute.
        const MssqlStatement header = MssqlStatements::insertRow("sells", sale.header, "id");
        const Rows answer = session.query(header.sql, header.args);
        // Throwing here rolls the header back, so no sale is left behind whose id is unknown and
        // whose lines could not be attached.
        if (answer.empty() || !valueOrNull(answer.front(), "id").is_number_integer())
            throw MissingSellId();
        inserted.id = answer.front()["id"].get<long long>();
        // The header has to come first, as lines and payments need its id. Going through pointers
        // lets one loop serve both lists: the address compared below tells which table a row
        // belongs to.
        for (std::vector<Json>* rows : {&sale.lines, &sale.payments}) {
            for (Json& row : *rows) {
                // Replaces the placeholder the rows were built with, null for a line and 0 for a
                // payment.
                row["sell_id"] = inserted.id;
                const MssqlStatement st =
                    MssqlStatements::insertRow(rows == &sale.lines ? "product_sell" : "payments", row);
                session.execute(st.sql, st.args);
            }
        }
        return inserted;
    };
    co_return co_await connection.transaction(work);
}

// The console lines and result of a sale insert.
QCoro::Task<std::optional<StoredSell>> storeSale(MSSQLConnection& connection, bool lock, Json sell,
                                                 std::vector<Json> lines, std::vector<Json> payments) {
    Log::line("🛒 Selling Data: " + sell.dump());
    if (!connection.isConnected()) {
        Log::line(MssqlStatements::notConnectedText);
        co_return std::nullopt;
    }
    try {
        Json header = SellRows::newSaleRow(sell);
        // Taken from this machine's local clock and set after the row is built, so it wins over a
        // created_at that came with the sale.
        header["created_at"] = Clock::localNow().toSpaced();
        NewSale sale{std::move(header), std::move(lines), std::move(payments)};
        const Inserted inserted = co_await insertNumbered(connection, lock, std::move(sale));
        // Reached after the commit, so a number or id is not announced for a sale that was rolled
        // back.
        Log::line(inserted.numbered.line);
        Log::line("Next Invoice Number: " + inserted.numbered.number);
        Log::line("✅ Successfully Inserted Sell with ID: " + idText(inserted.id));
        co_return StoredSell{inserted.id, inserted.numbered.number};
    } catch (const MissingSellId&) {
        Log::line("❌ Failed to fetch last inserted Sell ID.");
        co_return std::nullopt;
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error inserting Sell: ") + e.what());
        co_return std::nullopt;
    }
}

// The online sale id as the number its text holds (blanks around it allowed).
std::optional<long long> onlineIdNumber(const std::string& text) {
    // Cuts blanks at both ends: for " 42 " first is 1 and last is 2, so two characters, "42", are
    // read. Empty or blank text gives no number, and other white space is not cut.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    const size_t last = text.find_last_not_of(' ');
    return ReadRules::wholeNumber(std::string_view(text).substr(first, last - first + 1));
}
} // namespace

QCoro::Task<std::string> SellMSSQL::getSells(std::optional<long long> id, std::optional<long long> isSuspend,
                                             std::optional<long long> isSync) {
    // No connection gives empty text, whereas an empty list and a failed read both give "[]"; a
    // caller can tell the first from the other two.
    if (!m_connection.isConnected()) {
        Log::line(MssqlStatements::notConnectedText);
        co_return std::string();
    }
    try {
        const SellRows::ListFilter filter = SellRows::listFilter(id, isSuspend, isSync);
        const std::string sql = "SELECT TOP 200 * FROM sells WHERE " + filter.where + " ORDER BY id DESC";
        const SqlArgs args = filter.args;
        // One job, so the lines and payments belong to the sales as listed.
        auto work = [sql, args](MSSQLSession& session) {
            Rows sells = session.query(sql, args);
            // Two further queries per sale, so a full list of 200 sales takes 401 statements in
            // this one job. Raising the limit lengthens the time the session is busy accordingly.
            for (Json& sale : sells) {
                const SqlArgs saleId{sale["id"]};
                sale["products"] =
                    session.query("SELECT * FROM product_sell WHERE sell_id = ? ORDER BY id", saleId);
                sale["payments"] =
                    session.query("SELECT * FROM payments WHERE sell_id = ? ORDER BY id", saleId);
            }
            return sells;
        };
        const Rows sells = co_await m_connection.transaction(work);
        // Handled apart so the console says that nothing was found; the text returned is the same
        // as an empty list would give.
        if (sells.empty()) {
            Log::line("⚠️ No sells found");
            co_return std::string("[]");
        }
        Log::line("✅ Data fetched successfully");
        co_return Json(sells).dump();
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error fetching sells: ") + e.what());
        co_return std::string("[]");
    }
}

QCoro::Task<std::string> SellMSSQL::getNextInvoiceNumber() {
    try {
        // A preview without the invoice lock: the number is not reserved, and another sale may
        // take it first. The binding number is worked out again in insertNumbered. A number that
        // cannot be continued is dealt with by numberOrDefault, so the handler below is for a
        // failed query or unreadable answer.
        const Numbered numbered = numberOrDefault(rowsOf(co_await m_connection.query(kNewestInvoiceSql)));
        Log::line(numbered.line);
        co_return numbered.number;
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error generating invoice number: ") + e.what());
        co_return std::string("W00001");
    }
}

QCoro::Task<std::optional<StoredSell>> SellMSSQL::insertCompleteSell(SellModel sell) {
    std::vector<Json> lines;
    std::vector<Json> payments;
    // Rows are built before the database is touched, so a line or payment that cannot be turned
    // into a row stops the sale with nothing stored. The sale's id is not known yet, hence null
    // and 0 as placeholders.
    try {
        for (const ProductSellModel& line : sell.products)
            lines.push_back(SellRows::newLineRow(line.toJson(), nullptr));
        for (const PaymentModel& payment : sell.payments)
            payments.push_back(SellRows::paymentRow(payment.toJson(), 0));
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error inserting Sell: ") + e.what());
        co_return std::nullopt;
    }
    // The lock is taken just when this store was set to InvoiceLock::Held; otherwise the number is
    // read without waiting for other terminals.
    co_return co_await storeSale(m_connection, m_lock == InvoiceLock::Held, sell.toJson(), std::move(lines),
                                 std::move(payments));
}

QCoro::Task<std::optional<Json>> SellMSSQL::insertSell(Json sell) {
    // Stores the header alone, with empty lists for lines and payments, through the same job as a
    // complete sale.
    auto storing = storeSale(m_connection, m_lock == InvoiceLock::Held, std::move(sell), {}, {});
    const std::optional<StoredSell> stored = co_await std::move(storing);
    // The reason, be it no connection, no id or a database error, is in the console; the caller
    // sees just that nothing was stored.
    if (!stored)
        co_return std::nullopt;
    co_return Json{{"sellId", stored->sellId}, {"invoiceNumber", stored->invoiceNumber}};
}

QCoro::Task<void> SellMSSQL::insertProductSell(Json line) {
    if (!m_connection.isConnected()) {
        Log::line(MssqlStatements::notConnectedText);
        co_return;
    }
    try {
        // The sale the line belongs to is taken from the line itself, and a line without sell_id
        // is built with null.
        const MssqlStatement st = MssqlStatements::insertRow(
            "product_sell", SellRows::newLineRow(line, valueOrNull(line, "sell_id")));
        co_await m_connection.statement(st.sql, st.args);
        Log::line("✅ Product Sell Inserted Successfully");
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error inserting Product Sell: ") + e.what());
    }
}

QCoro::Task<void> SellMSSQL::insertPayments(std::vector<Json> payments, long long sellId) {
    if (!m_connection.isConnected()) {
        Log::line(MssqlStatements::notConnectedText);
        co_return;
    }
    try {
        Log::line("📌 Inserting Payments...");
        // Building the statements first means that a payment that cannot be turned into a row
        // throws before the transaction begins.
        std::vector<MssqlStatement> inserts;
        for (const Json& payment : payments)
            inserts.push_back(MssqlStatements::insertRow("payments", SellRows::paymentRow(payment, sellId)));
        // All or none: a sale never keeps half of its payments.
        auto work = [inserts = std::move(inserts)](MSSQLSession& session) {
            for (const MssqlStatement& st : inserts)
                session.execute(st.sql, st.args);
        };
        co_await m_connection.transaction(work);
        Log::line("✅ Payments Inserted Successfully");
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error inserting Payments: ") + e.what());
    }
}

QCoro::Task<Json> SellMSSQL::updateSell(long long sellId, Json sell) {
    Log::line("🛒 updating  Data: " + sell.dump());
    if (!m_connection.isConnected())
        co_return MssqlStatements::notConnected();
    try {
        // The update and the reading of the number below are two separate calls; the second serves
        // as the check that the sale exists.
        const MssqlStatement update =
            MssqlStatements::update("sells", SellRows::editedSaleRow(sell), "id = ?", SqlArgs{sellId});
        co_await m_connection.statement(update.sql, update.args);
        // An edit of a sale that is not there must not look stored: the caller
        // would go on to write lines for no sale.
        const std::optional<std::string> invoiceNo = co_await getInvoiceNumber(sellId);
        // Also reached when the sale exists but its invoice_no is not text, because
        // getInvoiceNumber gives no value in both cases. The exception becomes the error map
        // below.
        if (!invoiceNo)
            throw std::runtime_error("❌ Failed to update sell");
        co_return Json{{"status", "success"}, {"invoice_no", *invoiceNo}, {"sellId", sellId}};
    } catch (const std::exception& e) {
        co_return errorMap("❌ Error while updating Sell: ", e);
    }
}

// Has no handler of its own: a failed query or an unreadable answer is thrown to the caller, while
// no connection, no such sale and a NULL number give no value.
QCoro::Task<std::optional<std::string>> SellMSSQL::getInvoiceNumber(long long sellId) {
    if (!m_connection.isConnected()) {
        Log::line(MssqlStatements::notConnectedText);
        co_return std::nullopt;
    }
    const SqlArgs args{sellId};
    const std::string answer = co_await m_connection.query("SELECT invoice_no FROM sells WHERE id = ?", args);
    Log::line("🔍 Query Result: " + answer);
    const Rows rows = rowsOf(answer);
    const Json value = rows.empty() ? Json(nullptr) : valueOrNull(rows.front(), "invoice_no");
    co_return value.is_string() ? std::optional<std::string>(value.get<std::string>()) : std::nullopt;
}

QCoro::Task<Json> SellMSSQL::updateProductSell(long long sellId, std::vector<Json> lines) {
    if (!m_connection.isConnected())
        co_return MssqlStatements::notConnected();
    // Carries the stored rows and the plan out of the job, so the console lines can be written
    // once the transaction has succeeded.
    struct Done {
        Rows stored;
        SellRows::Reconciliation plan;
    };
    try {
        Log::line("📌 Fetching existing Product Sell records for Sell ID: " + idText(sellId));
        // step.line is used as an index into both this list and the given lines, so the two have
        // to keep the same order and length.
        const std::vector<SellRows::IncomingLine> incoming = SellRows::incomingLines(lines, sellId);
        auto work = [sellId, incoming](MSSQLSession& session) {
            Done done;
            done.stored = session.query(
                "SELECT id, variation_id, quantity FROM product_sell WHERE sell_id = ? ORDER BY id",
                {sellId});
            // The plan is made in the same transaction as the read it rests on, and the row ids in
            // its steps and deletions come from those rows.
            done.plan = SellRows::reconcile(done.stored, incoming);
            for (const auto& step : done.plan.steps) {
                const SellRows::IncomingLine& line = incoming[step.line];
                // An update finds its row by the stored row id, not by variation, so two lines of
                // one variation can be told apart. An insert uses the line's other prepared row.
                const MssqlStatement st =
                    step.update
                        ? MssqlStatements::update("product_sell", line.updateRow, "id = ?", {step.rowId})
                        : MssqlStatements::insertRow("product_sell", line.insertRow);
                session.execute(st.sql, st.args);
            }
            // Deleting comes after the updates and inserts; if one of those fails, the exception
            // ends the job before a row is removed.
            for (const long long rowId : done.plan.deletedRowIds)
                session.execute("DELETE FROM product_sell WHERE id = ?", {rowId});
            return done;
        };
        const Done done = co_await m_connection.transaction(work);

        Log::line("Fetch Result: " + MSSQLValues::answerText(done.stored));
        Log::line("✅ Parsed Variation IDs: " + Json(done.plan.storedVariationIds).dump());
        Json removed = Json::array();
        // The stored rows are still as they were before the changes, so the variation of a deleted
        // row can be looked up. With rows 11 (variation 5) and 12 (variation 7) and 12 deleted,
        // the list is [7].
        for (const Json& row : done.stored)
            for (const long long rowId : done.plan.deletedRowIds)
                if (row["id"] == rowId)
                    removed.push_back(row["variation_id"]);
        Log::line(removed.empty() ? "✅ No products to delete."
                                  : "🗑 Deleting removed variations: " + removed.dump());
        // Repeats the plan's steps for the console alone; the database work is already committed.
        for (const auto& step : done.plan.steps) {
            const std::string variation = idText(incoming[step.line].variationId);
            Log::line((step.update ? "🔄 Updating Product Sell for Variation ID: "
                                   : "➕ Inserting new Product Sell for Variation ID: ") +
                      variation + "...");
            Log::line(lines[step.line].dump());
        }
        co_return Json{{"status", "success"},
                       {"message", "Product sell updated successfully"},
                       {"existingVariation", done.plan.existingVariation}};
    } catch (const std::exception& e) {
        const Json error = errorMap("❌ Error while processing Product Sell: ", e);
        Log::line(error["message"].get<std::string>());
        co_return error;
    }
}

QCoro::Task<Json> SellMSSQL::updatePayments(long long sellId, std::vector<Json> payments) {
    if (!m_connection.isConnected())
        co_return MssqlStatements::notConnected();
    try {
        Log::line("📌 Updating Payments for Sell ID: " + idText(sellId));
        std::vector<MssqlStatement> inserts;
        for (const Json& payment : payments)
            inserts.push_back(MssqlStatements::insertRow("payments", SellRows::paymentRow(payment, sellId)));
        // The stored payments become the given ones: a held order paid by
        // card later keeps no "cash 0" payment.
        auto work = [sellId, inserts = std::move(inserts)](MSSQLSession& session) {
            // In the same transaction as the inserts, so a failing insert brings the old payments
            // back. An empty list leaves the sale without payments.
            session.execute("DELETE FROM payments WHERE sell_id = ?", {sellId});
            for (const MssqlStatement& st : inserts)
                session.execute(st.sql, st.args);
        };
        co_await m_connection.transaction(work);
        for (const Json& payment : payments)
            Log::line("✅ Updated Payment for Account ID: " + valueOrNull(payment, "account_id").dump());
        co_return MssqlStatements::status("success", "Payments updated successfully");
    } catch (const std::exception& e) {
        co_return errorMap("❌ Error while updating Payments: ", e);
    }
}

QCoro::Task<void> SellMSSQL::updateSellSyncStatus(std::string invoiceNoOrUpdate, long long value) {
    if (!m_connection.isConnected()) {
        Log::line(MssqlStatements::notConnectedText);
        co_return;
    }
    try {
        Log::line("📌 Updating Sell Sync Status for Invoice: " + invoiceNoOrUpdate + "..." +
                  std::to_string(value));
        // The text has two meanings. If it equals updateWord, value is the sale's own id and the
        // sale is marked as not synchronised; otherwise the text is an invoice number and value is
        // the online sale id to store with it.
        const bool edited = invoiceNoOrUpdate == updateWord;
        // The arguments must fit the statement chosen with the same flag: one for the first, two
        // for the second. "W00042" with 900 binds 900 and then "W00042".
        const SqlArgs args = edited ? SqlArgs{value} : SqlArgs{value, invoiceNoOrUpdate};
        co_await m_connection.statement(
            edited ? "UPDATE sells SET is_sync = 0 WHERE id = ?"
                   : "UPDATE sells SET is_sync = 1, online_sale_id = ? WHERE invoice_no = ?",
            args);
        Log::line("✅ Sell Sync Status Updated Successfully for Invoice: " + invoiceNoOrUpdate);
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error while updating Sell Sync Status: ") + e.what());
    }
}

// Unlike updateSellSyncStatus this throws on a missing connection or a failed statement, so the
// caller has to handle the case that the online id was not recorded. It finds the sale by its id
// and not by invoice number.
QCoro::Task<void> SellMSSQL::markSellSynchronised(long long sellId, long long onlineSaleId) {
    if (!m_connection.isConnected())
        throw std::runtime_error(MssqlStatements::notConnectedText);
    const SqlArgs args{onlineSaleId, sellId};
    co_await m_connection.statement("UPDATE sells SET is_sync = 1, online_sale_id = ? WHERE id = ?", args);
    Log::line("✅ Sell " + idText(sellId) + " synchronised as online sale " + std::to_string(onlineSaleId));
}

QCoro::Task<std::optional<long long>> SellMSSQL::getOnlineSaleId(long long sellId) {
    if (!m_connection.isConnected()) {
        Log::line(MssqlStatements::notConnectedText);
        co_return std::nullopt;
    }
    try {
        const SqlArgs args{sellId};
        const std::string answer =
            co_await m_connection.query("SELECT online_sale_id FROM sells WHERE id = ?", args);
        // No row and a row whose online_sale_id is NULL give the same empty result; they are kept
        // apart for the console line alone.
        if (answer.empty()) {
            Log::line("❌ No data found for Sell ID: " + idText(sellId));
            co_return std::nullopt;
        }
        const Rows rows = rowsOf(answer);
        const Json value = rows.empty() ? Json(nullptr) : valueOrNull(rows.front(), "online_sale_id");
        if (value.is_null()) {
            Log::line("❌ No online_sale_id found for Sell ID: " + idText(sellId));
            co_return std::nullopt;
        }
        // A number stored as text or with a fraction is refused and not converted, so the get
        // below can rely on an integer.
        if (!value.is_number_integer())
            throw JsonKindError("online_sale_id is not a whole number");
        Log::line("✅ Retrieved Online Sale ID: " + value.dump() + " for Sell ID: " + idText(sellId));
        co_return value.get<long long>();
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error while fetching Online Sale ID: ") + e.what());
        co_return std::nullopt;
    }
}

QCoro::Task<Json> SellMSSQL::softDeleteSell(long long sellId) {
    if (!m_connection.isConnected())
        co_return MssqlStatements::notConnected();
    try {
        Log::line("📌 Soft Deleting Sell ID: " + idText(sellId));
        const SqlArgs args{sellId};
        // The row, its lines and its payments stay in the database; just the deletion time is set,
        // by the server's clock.
        co_await m_connection.statement("UPDATE sells SET deleted_at = GETDATE() WHERE id = ?", args);
        Log::line("✅ Sell Soft Deleted Successfully");
        co_return MssqlStatements::status("success", "Sell soft deleted successfully");
    } catch (const std::exception& e) {
        co_return errorMap("❌ Error while soft deleting Sell: ", e);
    }
}

QCoro::Task<bool> SellMSSQL::updateSellShippingStatus(std::optional<long long> waiterId,
                                                      std::string onlineSaleId,
                                                      std::optional<std::string> status) {
    if (!m_connection.isConnected()) {
        Log::line(MssqlStatements::notConnectedText);
        co_return false;
    }
    // Takes in just the fields that were given, so the update leaves the other one as stored.
    Json row = Json::object();
    if (status)
        row["status"] = *status;
    if (waiterId)
        row["res_waiter_id"] = *waiterId;
    // Tested before the statement is built, because an UPDATE needs at least one column to set.
    if (row.empty()) {
        Log::line("⚠️ No fields to update.");
        co_return false;
    }
    // Converted first so that a number is bound to the condition; " 42 " finds sale 42, and text
    // that is no number ends here without a statement.
    const std::optional<long long> onlineId = onlineIdNumber(onlineSaleId);
    if (!onlineId) {
        Log::line("❌ Exception while updating shipping status: the online sale id is not a number: " +
                  onlineSaleId);
        co_return false;
    }
    try {
        const MssqlStatement update =
            MssqlStatements::update("sells", row, "online_sale_id = ?", {*onlineId});
        Log::line("📡 Executing query: " + update.sql);
        co_await m_connection.statement(update.sql, update.args);
        Log::line("✅ Shipping status updated successfully for sellId: " + onlineSaleId);
        co_return true;
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Exception while updating shipping status: ") + e.what());
        co_return false;
    }
}

QCoro::Task<void> SellMSSQL::updatePreparingStatus(long long sellLineId, std::string preparingStatus) {
    if (!m_connection.isConnected()) {
        Log::line(MssqlStatements::notConnectedText);
        co_return;
    }
    try {
        Log::line("📌 Updating preparing_status...");
        // Status first and line id second, as the question marks stand; the id is that of the
        // product_sell row, not of the sale.
        const SqlArgs args{preparingStatus, sellLineId};
        co_await m_connection.statement("UPDATE product_sell SET preparing_status = ? WHERE id = ?", args);
        Log::line("✅ preparing_status updated successfully.");
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error updating preparing_status: ") + e.what());
    }
}

std::string SellMSSQL::escapeString(const std::string& text) {
    return MSSQLValues::escapeString(text);
}
