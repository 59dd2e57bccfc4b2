/*
 * Exercises the local sale store: storing whole sales, replacing payments, and setting sync and
 * delete marks. Calls go through m_store, while rows() and exec() send raw SQL to the same
 * database to inspect or prepare the tables behind it. Setup installs the fake clock and opens the
 * database before a test body runs, so stored times can be compared exactly. Invoice numbers count
 * up from W00001 within a test, so the order of store() calls decides which number a sale gets.
 */
#include "database/database_helper.h"
#include "database/sqlite/sell_sqlite.h"

#include "pos_test.h"
#include "sell_store_cases.h"

#include <map>

// The cases both sale stores answer are in sell_store_family_test.cpp; here
// the local store's own transactions, error texts and marks.

namespace {
using SellStoreCases::line;
using SellStoreCases::sale;

class SellSqliteTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        Clock::setInstance(&m_clock);
        // rows() and exec() dereference this pointer, so it has to be set before a test body runs.
        // The database itself belongs to DatabaseHelper.
        m_db = runTask(DatabaseHelper::instance().database());
    }

    Rows rows(const std::string& sql, SqlArgs args = {}) {
        // SQL and arguments are passed by value so that the coroutine frame holds its own copies
        // across the await.
        return runTask([](Database* db, std::string sql, SqlArgs args) -> QCoro::Task<Rows> {
            co_return co_await db->rawQuery(sql, args);
        }(m_db, sql, std::move(args)));
    }
    void exec(const std::string& sql, SqlArgs args = {}) {
        runTask([](Database* db, std::string sql, SqlArgs args) -> QCoro::Task<void> {
            co_await db->execute(sql, args);
        }(m_db, sql, std::move(args)));
    }
    // A failed insert yields an empty optional. That is recorded as a test failure, and the
    // default StoredSell lets the test carry on instead of throwing from value().
    StoredSell store(SellModel s) {
        const auto stored = runTask(m_store.insertCompleteSell(std::move(s)));
        EXPECT_TRUE(stored.has_value());
        return stored.value_or(StoredSell{});
    }
    // Variation id and quantity of a sale's stored lines, in id order.
    std::vector<std::pair<long long, double>> storedLines(long long sellId) {
        std::vector<std::pair<long long, double>> out;
        for (const Json& r :
             rows("SELECT variation_id, quantity FROM product_sell WHERE sell_id = ? ORDER BY id", {sellId}))
            out.emplace_back(r["variation_id"].get<long long>(), r["quantity"].get<double>());
        return out;
    }

    // The last argument is in microseconds: 250000 gives the .250 seen in the stored stamps.
    FakeClock m_clock{DateTime::fromLocal(2024, 5, 1, 9, 30, 0, 250000)};
    Database* m_db = nullptr;
    SellSqlite m_store;
};

// ---- Storing a whole sale ---------------------------------------------------

TEST_F(SellSqliteTest, StoresHeaderLinesAndPaymentsTogether) {
    // The first line has a description and the second has none, so both the text and the null case
    // are checked below.
    SellModel s = sale({line(7, 2.0, "no ice"), line(9, 1.0)},
                       {PaymentModel{11, 30.0, "cash", "Cash", std::nullopt},
                        PaymentModel{12, 10.0, "custom_pay_2", std::nullopt, "TX"}});
    s.id = 99;          // ignored
    s.onlineSaleId = 5; // ignored
    s.isQuotation = true;
    s.shippingStatus = "ordered";
    const StoredSell first = store(s);
    EXPECT_EQ(first.invoiceNumber, "W00001");
    // Storing the same model again creates a second sale with its own row id and the next number,
    // rather than updating the first.
    const StoredSell second = store(s);
    EXPECT_EQ(second.invoiceNumber, "W00002");
    EXPECT_NE(first.sellId, second.sellId);

    const Rows header = rows("SELECT * FROM sells WHERE id = ?", {first.sellId});
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(header[0]["invoice_no"], "W00001");
    EXPECT_EQ(header[0]["status"], "ordered") << "a shipping status is stored as the status";
    EXPECT_EQ(header[0]["is_quotation"], 1);
    EXPECT_EQ(header[0]["is_sync"], 0);
    // The model carried 5, but a new local sale starts unsynced and without an online id.
    EXPECT_TRUE(header[0]["online_sale_id"].is_null());
    EXPECT_TRUE(header[0]["deleted_at"].is_null());
    EXPECT_EQ(header[0]["packing_charge"], 1.5);
    // Header stamps put a space between date and time, unlike the deleted_at stamp, which uses a
    // T.
    EXPECT_EQ(header[0]["created_at"], "2024-05-01 09:30:00.250");
    EXPECT_EQ(header[0]["updated_at"], "2024-05-01 09:30:00.250");

    const Rows lines = rows("SELECT * FROM product_sell WHERE sell_id = ? ORDER BY id", {first.sellId});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["variation_id"], 7);
    EXPECT_EQ(lines[0]["quantity"], 2.0);
    EXPECT_EQ(lines[0]["enable_stock"], 1);
    EXPECT_EQ(lines[0]["description"], "no ice");
    EXPECT_TRUE(lines[1]["description"].is_null());
    const Rows payments =
        rows("SELECT account_id, amount, method FROM payments WHERE sell_id = ? ORDER BY id", {first.sellId});
    ASSERT_EQ(payments.size(), 2u);
    // Comparing the dumped text also fixes the number types: an amount stored as an integer would
    // print 30, not 30.0.
    EXPECT_EQ(payments[0].dump(), R"({"account_id":11,"amount":30.0,"method":"cash"})");
    EXPECT_EQ(payments[1]["method"], "custom_pay_2");
}

TEST_F(SellSqliteTest, ASaleWhoseLineFailsLeavesNothingStored) {
    exec("CREATE TRIGGER refuse_line BEFORE INSERT ON product_sell WHEN NEW.variation_id = 666 "
         "BEGIN SELECT RAISE(ABORT, 'line refused'); END");
    LogCapture log;
    const auto stored = runTask(m_store.insertCompleteSell(
        sale({line(7, 1.0), line(666, 1.0)}, {PaymentModel{11, 5.0, "cash", std::nullopt, std::nullopt}})));
    EXPECT_FALSE(stored.has_value());
    EXPECT_TRUE(log.contains("❌ Error inserting Sell: line refused")) << log.all();
    // Whole tables are counted because a failed sale returns no id to filter by.
    for (const char* table : {"sells", "product_sell", "payments"})
        EXPECT_EQ(rows(std::string("SELECT count(*) AS n FROM ") + table)[0]["n"], 0) << table;
    // The number was not used up.
    EXPECT_EQ(store(sale({line(7, 1.0)})).invoiceNumber, "W00001");
}

TEST_F(SellSqliteTest, SalesStoredAtOnceGetDifferentNumbers) {
    const auto numbers = runTask([](SellSqlite* store, SellModel s) -> QCoro::Task<std::vector<std::string>> {
        // All started before any is awaited, as two checkouts finishing together.
        auto a = store->insertCompleteSell(s);
        auto b = store->insertCompleteSell(s);
        // insertSell draws from the same number sequence as insertCompleteSell, so the two kinds
        // of call must not collide either.
        auto c = store->insertSell(s.toJson());
        auto d = store->insertSell(s.toJson());
        std::vector<std::string> out;
        out.push_back((co_await std::move(a)).value().invoiceNumber);
        out.push_back((co_await std::move(b)).value().invoiceNumber);
        out.push_back((co_await std::move(c))["invoiceNumber"].get<std::string>());
        out.push_back((co_await std::move(d))["invoiceNumber"].get<std::string>());
        co_return out;
    }(&m_store, sale({line(7, 1.0)})));
    // Which call gets which number is left open; sorting checks only that the four are distinct
    // and without gaps.
    std::vector<std::string> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"W00001", "W00002", "W00003", "W00004"}));
}

TEST_F(SellSqliteTest, LinesAndPaymentsOnTheirOwnThrowOnBadMaps) {
    Json lineMap = line(7, 1.0).toJson();
    // The line's map needs the id of its sale added. No sale has been stored here, so a line can
    // be inserted without its header.
    lineMap["sell_id"] = 1;
    runTask(m_store.insertProductSell(lineMap));
    // This is the only change since the insert that succeeded, so the number 1 in this field is
    // what makes the map bad.
    lineMap["enable_stock"] = 1;
    LogCapture log;
    EXPECT_ANY_THROW(runTask(m_store.insertProductSell(lineMap)));
    EXPECT_TRUE(log.contains("❌ Error inserting Product Sell: "));
    // The one line is from the first insert; the refused map added nothing.
    EXPECT_EQ(storedLines(1).size(), 1u);

    // The good payment comes first, so an insert without a transaction would leave one row behind
    // when the object given as an amount fails.
    const std::vector<Json> payments{PaymentModel{1, 2.0, "cash", std::nullopt, std::nullopt}.toJson(),
                                     Json{{"account_id", 2}, {"amount", Json::object()}, {"method", "card"}}};
    EXPECT_ANY_THROW(runTask(m_store.insertPayments(payments, 1)));
    EXPECT_TRUE(log.contains("❌ Error inserting Payments: "));
    EXPECT_EQ(rows("SELECT count(*) AS n FROM payments")[0]["n"], 0) << "no payment of a failed list is kept";
    // The same payment twice is two rows: equal entries are not merged.
    runTask(m_store.insertPayments({payments[0], payments[0]}, 1));
    EXPECT_EQ(rows("SELECT count(*) AS n FROM payments WHERE sell_id = 1")[0]["n"], 2);
}

// ---- Editing ----------------------------------------------------------------

using SellStoreCases::Lines;

TEST_F(SellSqliteTest, ReplacesPaymentsAllOrNothing) {
    const PaymentModel cash{11, 30.0, "cash", std::nullopt, std::nullopt};
    const long long id = store(sale({line(7, 1.0)}, {cash, cash})).sellId;
    // A second sale with its own payment shows that replacing is limited to the given sell id.
    const long long other = store(sale({line(7, 1.0)}, {cash})).sellId;
    const std::vector<Json> card{PaymentModel{12, 40.0, "card", "Card", std::nullopt}.toJson()};
    EXPECT_EQ(runTask(m_store.updatePayments(id, card)),
              (Json{{"status", "success"}, {"message", "Payments replaced successfully"}}));
    // Two cash payments give way to one card payment, so the old rows are removed rather than
    // updated in place.
    EXPECT_EQ(rows("SELECT account_id, amount, method FROM payments WHERE sell_id = ?", {id}),
              (Rows{Json{{"account_id", 12}, {"amount", 40.0}, {"method", "card"}}}));

    // Again a valid entry precedes the bad one, so the failure comes partway through and the card
    // payment must survive it.
    const std::vector<Json> broken{cash.toJson(),
                                   Json{{"account_id", 1}, {"amount", Json::array()}, {"method", "x"}}};
    LogCapture log;
    const Json failed = runTask(m_store.updatePayments(id, broken));
    EXPECT_EQ(failed["status"], "error");
    // rfind with position 0 matches only at the start, so this tests the prefix and leaves
    // SQLite's or the JSON library's own wording open. The returned text says "while replacing",
    // the logged one does not.
    EXPECT_EQ(failed["message"].get<std::string>().rfind("❌ Error while replacing Payments: ", 0), 0u);
    EXPECT_TRUE(log.contains("❌ Error replacing Payments: "));
    EXPECT_EQ(rows("SELECT method FROM payments WHERE sell_id = ?", {id}).size(), 1u)
        << "the card payment stays";
    EXPECT_EQ(rows("SELECT method FROM payments WHERE sell_id = ?", {other}).size(), 1u);
}

// ---- Marks ------------------------------------------------------------------

TEST_F(SellSqliteTest, SyncMarksSoftDeleteAndOnlineId) {
    const long long a = store(sale({line(7, 1.0)})).sellId;
    const long long b = store(sale({line(7, 1.0)})).sellId;
    LogCapture log;
    EXPECT_FALSE(runTask(m_store.getOnlineSaleId(a)).has_value());
    EXPECT_TRUE(log.contains("❌ No online_sale_id found for Sell ID: " + std::to_string(a)));

    // Looks the sale up by invoice number: W00001 is sale a, which gets online id 512 and is
    // marked as synced, while b keeps its 0.
    runTask(m_store.updateSellSyncStatus("W00001", 512));
    EXPECT_EQ(runTask(m_store.getOnlineSaleId(a)), 512);
    EXPECT_EQ(rows("SELECT is_sync FROM sells WHERE id = ?", {a})[0]["is_sync"], 1);
    EXPECT_EQ(rows("SELECT is_sync FROM sells WHERE id = ?", {b})[0]["is_sync"], 0);
    // With updateWord as the first argument, the second is the local sale id, not an online id.
    // The sale goes back to unsynced but keeps 512, so it is still tied to its online record.
    runTask(m_store.updateSellSyncStatus(SellSqlite::updateWord, a));
    EXPECT_EQ(rows("SELECT is_sync, online_sale_id FROM sells WHERE id = ?", {a})[0],
              (Json{{"is_sync", 0}, {"online_sale_id", 512}}));
    // Both sales are unsynced at this point. Pasted into the SQL, this text would match every row
    // and mark them; as a bound value it equals no invoice number.
    runTask(m_store.updateSellSyncStatus("W00001' OR '1'='1", 7));
    EXPECT_EQ(rows("SELECT count(*) AS n FROM sells WHERE is_sync = 1")[0]["n"], 0)
        << "the invoice number is bound";

    // SQLite accepts text in this column, and the store must report a value that is not a number
    // as no online id.
    exec("UPDATE sells SET online_sale_id = 'abc' WHERE id = ?", {b});
    EXPECT_FALSE(runTask(m_store.getOnlineSaleId(b)).has_value());

    // One second passes, so the expected 09:30:01.250 can only be the time of the delete, not that
    // of the sale.
    m_clock.advanceMicros(1'000'000);
    EXPECT_EQ(runTask(m_store.softDeleteSell(a)),
              (Json{{"status", "success"}, {"message", "Sell soft deleted successfully"}}));
    EXPECT_EQ(rows("SELECT deleted_at FROM sells WHERE id = ?", {a})[0]["deleted_at"],
              "2024-05-01T09:30:01.250");
    EXPECT_EQ(storedLines(a).size(), 1u) << "lines stay with a deleted sale";
    // Success means that the statement ran, not that a sale was found: id 9999 matches no row.
    EXPECT_EQ(runTask(m_store.softDeleteSell(9999))["status"], "success");
    EXPECT_FALSE(runTask(m_store.getInvoiceNumber(9999)).has_value());
    // A soft-deleted sale can still be looked up by id and keeps its invoice number.
    EXPECT_EQ(runTask(m_store.getInvoiceNumber(a)), "W00001");
}

} // namespace
