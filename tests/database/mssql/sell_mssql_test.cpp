/*
 * Exercises the SQL Server sale store: numbering invoices, storing a sale with its lines and
 * payments, replacing parts of it, and marking it synced, deleted or prepared. SellMSSQLTest gives
 * the tests a fixed clock, a store over the test connection and helpers that query the tables with
 * plain SQL, so results are not judged by the store's own reads alone. InvoiceLockTest adds a
 * second terminal and recorder hooks that hold one transaction until the other one arrives. Store
 * methods are coroutines, and runTask runs each to its end before the next check. The recorder's
 * list of calls is what proves statement order, binding and rollback.
 */
#include "database/mssql/sell_mssql.h"

#include "database/mssql/mssql_error.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "mssql_test.h"
#include "sell_store_cases.h"
#include "store_inputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

// The cases both sale stores answer are in sell_store_family_test.cpp; here
// SQL Server's own: the invoice lock, what goes over the wire, its error
// texts and connection handling.

namespace {
using SellStoreCases::line;
using SellStoreCases::Lines;
using SellStoreCases::sale;

class SellMSSQLTest : public MSSQLTargetTest {
protected:
    void SetUp() override {
        MSSQLTargetTest::SetUp();
        // From here on the program's time is m_clock, which the expected created_at values depend
        // on.
        Clock::setInstance(&m_clock);
    }
    // Gives a new store over the same connection at each call, so nothing a store object remembers
    // can carry over between steps. In runTask(store().x()) the temporary store lives until the
    // full expression ends, which covers the whole run of the task. Splitting that into two
    // statements could destroy the store while its coroutine still needs it.
    SellMSSQL store(SellMSSQL::InvoiceLock lock = SellMSSQL::InvoiceLock::Held) {
        return SellMSSQL(connection(), lock);
    }

    // Writes a bare sale header past the store, so a test can choose the newest invoice number
    // itself. OUTPUT INSERTED.id makes the insert answer with a row, and that row is what at(0)
    // reads the generated id from.
    long long insertInvoice(const Json& invoiceNo) {
        return sql("INSERT INTO sells (invoice_no, is_suspend, is_sync, status) OUTPUT INSERTED.id VALUES "
                   "(?, 0, 0, "
                   "N'final')",
                   {invoiceNo})
            .at(0)["id"]
            .get<long long>();
    }
    // For sales that are expected to go in. A refusal marks the test as failed but does not stop
    // it: a default StoredSell comes back, and later checks on its id or number may then fail as
    // well.
    StoredSell stored(SellModel s) {
        const auto result = runTask(store().insertCompleteSell(std::move(s)));
        EXPECT_TRUE(result.has_value());
        return result.value_or(StoredSell{});
    }
    // Lines come back by ascending row id, and a sale without lines gives an empty list.
    Lines storedLines(long long sellId) {
        Lines out;
        for (const Json& r :
             sql("SELECT variation_id, quantity FROM product_sell WHERE sell_id = ? ORDER BY id", {sellId}))
            out.emplace_back(r["variation_id"].get<long long>(), r["quantity"].get<double>());
        return out;
    }
    // The table name is pasted into the text because SQL cannot bind a name as a parameter, so
    // pass only names written in the tests.
    long long count(const std::string& table) {
        return sql("SELECT COUNT(*) AS n FROM " + table).at(0)["n"].get<long long>();
    }
    // Filters that are left out reach the store as nullopt. Json::parse throws on an empty text,
    // which is what a store without a connection answers, so this helper needs a connected one.
    Json sells(std::optional<long long> id = std::nullopt, std::optional<long long> suspend = std::nullopt,
               std::optional<long long> sync = std::nullopt) {
        const std::string text = runTask(store().getSells(id, suspend, sync));
        return Json::parse(text);
    }

    // The last argument is in microseconds: 250000 becomes the .250 at the end of "2024-05-01
    // 09:30:00.250".
    FakeClock m_clock{DateTime::fromLocal(2024, 5, 1, 9, 30, 0, 250000)};
};

// ---- Invoice numbering ------------------------------------------------------

// Two terminals store a sale at the same moment: each has read the newest
// number and neither has inserted yet. The lock makes the second wait.
class InvoiceLockTest : public SellMSSQLTest {
protected:
    // Holds every transaction right after its newest-number read until
    // another terminal has read too or is asking for the lock.
    void interleaveAtTheWorstMoment() {
        // Recognises the newest-number read by its wording. If the store phrased that statement
        // differently, no transaction would be held, and m_timedOut would stay false as well.
        auto isRead = [](const RecordedCall& c) {
            return c.sql.find("SELECT TOP 1 invoice_no") != std::string::npos;
        };
        // The request is noted before the call goes out, because the call itself blocks while the
        // other terminal holds the lock. Noting it afterwards would leave the holder waiting for a
        // signal that can only come once it has finished.
        recorder().setBeforeCall([this](const RecordedCall& call) {
            if (call.sql.find("sp_getapplock") == std::string::npos)
                return;
            std::lock_guard lock(m_mutex);
            m_locking.insert(call.session);
            m_changed.notify_all();
        });
        recorder().setAfterCall([this, isRead](const RecordedCall& call) {
            // A read that failed gave no number, so there is nothing to hold.
            if (!isRead(call) || !call.error.empty())
                return;
            // wait_for needs a unique_lock because it releases the mutex while waiting. Otherwise
            // the other terminal's hook could not add its session.
            std::unique_lock lock(m_mutex);
            m_read.insert(call.session);
            m_changed.notify_all();
            // The condition is tested before the first wait too, so whoever comes second finds the
            // first session already noted and passes at once. Ten seconds is only an upper bound:
            // if no other terminal shows up, the test ends with a failed check and does not hang.
            const bool otherCame = m_changed.wait_for(lock, std::chrono::seconds(10), [&] {
                // A session's own entries do not count. Under the lock a terminal stands in both
                // sets by now, having asked for the lock and then read.
                for (const std::set<int>* s : {&m_read, &m_locking})
                    for (int session : *s)
                        if (session != call.session)
                            return true;
                return false;
            });
            if (!otherCame)
                m_timedOut = true;
        });
    }
    // Stores one sale on each terminal and returns the numbers in terminal order, not in the order
    // they were given out. A sale that failed appears as "(not stored)", so the comparison in the
    // test shows it.
    std::vector<std::string> storeTwoAtOnce(SellMSSQL::InvoiceLock lock) {
        auto other = newTerminal();
        SellMSSQL mine(connection(), lock);
        SellMSSQL theirs(*other, lock);
        interleaveAtTheWorstMoment();
        // The stores come in as parameters because a coroutine copies its parameters into its own
        // frame, while captures would stay behind in the lambda object.
        const auto numbers = runTask([](SellMSSQL* a, SellMSSQL* b) -> QCoro::Task<std::vector<std::string>> {
            // Both tasks are created before either is awaited. A QCoro task starts running when it
            // is created, so the two sales overlap; awaiting the first before creating the second
            // would run them one after the other.
            auto first = a->insertCompleteSell(sale({line(7, 1.0)}));
            auto second = b->insertCompleteSell(sale({line(8, 1.0)}));
            std::vector<std::string> out;
            for (auto* task : {&first, &second}) {
                const std::optional<StoredSell> s = co_await std::move(*task);
                out.push_back(s ? s->invoiceNumber : "(not stored)");
            }
            co_return out;
        }(&mine, &theirs));
        // The hooks use this fixture's mutex and sets, so they come off as soon as both sales are
        // done.
        recorder().setAfterCall(nullptr);
        recorder().setBeforeCall(nullptr);
        return numbers;
    }

    // Guards the two session sets and m_timedOut, which the hooks of both terminals change.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<int> m_read;
    std::set<int> m_locking;
    // Set when a held transaction gave up waiting. The tests check it so that numbers reached
    // without the intended overlap do not count as a pass.
    bool m_timedOut = false;
};

// Whichever terminal gets the lock first reads W00041 and takes W00042; the other waits, reads
// W00042 and takes W00043. Who wins is open, hence the sort. The three headers are the one put in
// first plus two sales, and the two lines are one for each sale.
TEST_P(InvoiceLockTest, TwoTerminalsInsertingAtOnceGetConsecutiveNumbers) {
    insertInvoice("W00041");
    std::vector<std::string> numbers = storeTwoAtOnce(SellMSSQL::InvoiceLock::Held);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::string>{"W00042", "W00043"}));
    EXPECT_FALSE(m_timedOut);
    EXPECT_EQ(count("sells"), 3);
    EXPECT_EQ(count("product_sell"), 2);
}

// Both terminals read W00041 before either inserts, so both arrive at W00042. Both sales are
// stored all the same: the table does not refuse a repeated number, and only the lock keeps the
// numbers apart.
TEST_P(InvoiceLockTest, WithoutTheLockTheSameInterleavingGivesOneNumberTwice) {
    insertInvoice("W00041");
    const std::vector<std::string> numbers = storeTwoAtOnce(SellMSSQL::InvoiceLock::SkippedForTests);
    EXPECT_EQ(numbers, (std::vector<std::string>{"W00042", "W00042"}))
        << "the interleaving above must be able to show the fault the lock prevents";
    EXPECT_FALSE(m_timedOut);
}

// ---- Storing a whole sale ---------------------------------------------------

TEST_P(SellMSSQLTest, StoresHeaderLinesAndPaymentsInOneLockedTransaction) {
    // The apostrophe would end a pasted SQL literal and the Arabic text would be lost in a
    // non-Unicode one, so both must come back unchanged further down.
    SellModel s = sale({line(7, 2.0, "no ice, O'Brien's"), line(9, 1.0, "بدون سكر")},
                       {PaymentModel{11, 30.0, "cash", "Cash", std::nullopt},
                        PaymentModel{12, 10.0, "custom_pay_2", std::nullopt, "TX"}});
    s.id = 99;          // ignored
    s.onlineSaleId = 5; // ignored
    s.isQuotation = true;
    s.shippingStatus = "ordered";
    LogCapture log;
    // stored() takes its own copy, which leaves s intact for the second sale below.
    const StoredSell first = stored(s);
    EXPECT_EQ(first.invoiceNumber, "W00001");
    EXPECT_TRUE(log.contains("✅ Successfully Inserted Sell with ID: " + std::to_string(first.sellId)))
        << log.all();
    EXPECT_TRUE(log.contains("Next Invoice Number: W00001"));

    // What went over the wire: one transaction, the lock before the read,
    // the generated id from the insert itself, every value bound.
    const auto calls = recorder().calls();
    // An ASSERT, so that the test stops here before calls[1] to calls[3] are indexed on a shorter
    // record.
    ASSERT_GE(calls.size(), 7u);
    EXPECT_EQ(calls.front().kind, RecordedCall::Kind::Begin);
    EXPECT_EQ(calls.back().kind, RecordedCall::Kind::Commit);
    EXPECT_NE(calls[1].sql.find("sp_getapplock"), std::string::npos);
    // SQL Server releases a lock owned by the transaction at commit or rollback. The next terminal
    // therefore reads only after this header is committed or gone.
    EXPECT_NE(calls[1].sql.find("@LockOwner = N'Transaction'"), std::string::npos);
    EXPECT_EQ(calls[2].sql, "SELECT TOP 1 invoice_no FROM sells ORDER BY id DESC");
    EXPECT_TRUE(StoreInputs::startsWith(calls[3].sql, "INSERT INTO sells (invoice_no, contact_id,"));
    EXPECT_NE(calls[3].sql.find(") OUTPUT INSERTED.id VALUES (?, ?,"), std::string::npos) << calls[3].sql;
    // LIMIT is not T-SQL, which uses TOP. The search is case sensitive, so "ordered" does not
    // match the ORDER BY of the number read.
    for (const auto& call : recorder().statements()) {
        EXPECT_EQ(call.sql.find("O'Brien"), std::string::npos);
        EXPECT_EQ(call.sql.find("LIMIT"), std::string::npos);
        EXPECT_EQ(call.sql.find("ordered"), std::string::npos) << "values are bound, never pasted";
    }
    EXPECT_EQ(stored(s).invoiceNumber, "W00002");

    const Json listed = sells(first.sellId);
    ASSERT_EQ(listed.size(), 1u);
    const Json& header = listed[0];
    EXPECT_EQ(header["invoice_no"], "W00001");
    EXPECT_EQ(header["status"], "ordered") << "a shipping status is stored as the status";
    EXPECT_EQ(header["is_quotation"], 1);
    EXPECT_EQ(header["is_sync"], 0);
    // The 5 set above did not get through. The online id is written later, by
    // updateSellSyncStatus.
    EXPECT_TRUE(header["online_sale_id"].is_null());
    EXPECT_EQ(header["packing_charge"], 1.5);
    EXPECT_EQ(header["created_at"], "2024-05-01 09:30:00.250");
    EXPECT_TRUE(header["updated_at"].is_null());
    ASSERT_EQ(header["products"].size(), 2u);
    EXPECT_EQ(header["products"][0]["description"], "no ice, O'Brien's");
    EXPECT_EQ(header["products"][1]["description"], "بدون سكر");
    EXPECT_EQ(header["products"][0]["quantity"], 2.0);
    EXPECT_TRUE(header["products"][0]["preparing_status"].is_null());
    ASSERT_EQ(header["payments"].size(), 2u);
    EXPECT_EQ(header["payments"][1]["method"], "custom_pay_2");
    // Goes through the model as well, since column names and JSON types must also suit
    // SellModel::fromJson.
    const SellModel read = SellModel::fromJson(header);
    EXPECT_EQ(read.products.at(1).description, "بدون سكر");
    EXPECT_EQ(read.payments.at(0).amount, 30.0);
}

TEST_P(SellMSSQLTest, ASaleWhoseLineIsRefusedLeavesNothingStored) {
    refuse([](const RecordedCall& call) { return insertsVariation(call, 666); });
    LogCapture log;
    const auto result = runTask(store().insertCompleteSell(
        sale({line(7, 1.0), line(666, 1.0)}, {PaymentModel{11, 5.0, "cash", {}, {}}})));
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(log.contains("❌ Error inserting Sell: The statement was refused.")) << log.all();
    EXPECT_EQ(recorder().calls().back().kind, RecordedCall::Kind::Rollback);
    for (const char* table : {"sells", "product_sell", "payments"})
        EXPECT_EQ(count(table), 0) << table;
    recorder().setAfterCall(nullptr);
    // The next number comes from the newest stored row, not from a counter. With the table empty
    // again it is W00001.
    EXPECT_EQ(stored(sale({line(7, 1.0)})).invoiceNumber, "W00001") << "the number was not used up";
}

TEST_P(SellMSSQLTest, LinesAndPaymentsOnTheirOwnReportFailuresOnTheConsole) {
    Json lineMap = line(7, 1.0, "O'Neil").toJson();
    lineMap["sell_id"] = 1;
    LogCapture log;
    runTask(store().insertProductSell(lineMap));
    EXPECT_TRUE(log.contains("✅ Product Sell Inserted Successfully"));
    // With enable_stock added, the same line is refused. The failure only reaches the console:
    // runTask returns normally, and the one row counted below is from the first insert.
    lineMap["enable_stock"] = 1;
    runTask(store().insertProductSell(lineMap));
    EXPECT_TRUE(log.contains("❌ Error inserting Product Sell: "));
    EXPECT_EQ(storedLines(1).size(), 1u);

    // The first payment is valid and the second is not, so a count of 0 shows that the list goes
    // in whole or not at all.
    const std::vector<Json> payments{
        PaymentModel{1, 2.0, "cash", {}, {}}.toJson(),
        Json{{"account_id", "not a number"}, {"amount", 1.0}, {"method", "card"}}};
    runTask(store().insertPayments(payments, 1));
    EXPECT_TRUE(log.contains("❌ Error inserting Payments: Error converting data type nvarchar to bigint."))
        << log.all();
    EXPECT_EQ(count("payments"), 0) << "no payment of a failed list is kept";
    // The same payment given twice makes two rows; nothing merges equal payments.
    runTask(store().insertPayments({payments[0], payments[0]}, 1));
    EXPECT_EQ(count("payments"), 2);
}

// ---- Editing ----------------------------------------------------------------

TEST_P(SellMSSQLTest, AHeaderValueOfTheWrongTypeGivesTheServersText) {
    SellModel s = sale({line(7, 1.0)});
    const StoredSell one = stored(s);
    // The text is sent as it is, and the server fails to convert it for a bigint column. Its
    // message comes back in the status map behind the store's own prefix.
    Json badContact = s.toJson();
    badContact["contact_id"] = "Ali";
    EXPECT_EQ(runTask(store().updateSell(one.sellId, badContact))["message"],
              "❌ Error while updating Sell: Error converting data type nvarchar to bigint.");
}

TEST_P(SellMSSQLTest, PaymentsBecomeTheGivenOnes) {
    const PaymentModel cash0{11, 0.0, "cash", std::nullopt, std::nullopt};
    // Two sales with equal payments: a replacement that lost its sell_id condition would show on
    // the second one.
    const long long id = stored(sale({line(7, 1.0)}, {cash0})).sellId;
    const long long other = stored(sale({line(7, 1.0)}, {cash0})).sellId;
    // A held order paid later by card and custom method: "cash 0" goes, both new ones come.
    const std::vector<Json> paid{PaymentModel{12, 30.0, "card", "Card", std::nullopt}.toJson(),
                                 PaymentModel{13, 10.0, "custom_pay_1", std::nullopt, "T1"}.toJson()};
    LogCapture log;
    EXPECT_EQ(runTask(store().updatePayments(id, paid)),
              (Json{{"status", "success"}, {"message", "Payments updated successfully"}}));
    EXPECT_TRUE(log.contains("✅ Updated Payment for Account ID: 13"));
    // Hides the fixture's stored() for the rest of this test: stored(id) now reads the payment
    // rows of a sale.
    const auto stored = [&](long long sellId) {
        return sql("SELECT account_id, amount, method FROM payments WHERE sell_id = ? ORDER BY id", {sellId});
    };
    EXPECT_EQ(stored(id), (Rows{Json{{"account_id", 12}, {"amount", 30.0}, {"method", "card"}},
                                Json{{"account_id", 13}, {"amount", 10.0}, {"method", "custom_pay_1"}}}));
    EXPECT_EQ(stored(other).size(), 1u) << "another sale's payments stay";

    // The statement text is tested first, so args.at(1) is not reached for other statements, where
    // it could throw for lack of arguments. The second bound value of a payment insert is taken as
    // its account id.
    refuse([](const RecordedCall& call) {
        return StoreInputs::startsWith(call.sql, "INSERT INTO payments") && call.args.at(1) == 14;
    });
    // Account 12 stands before the refused account 14 in the list, so the failure comes partway
    // through the replacement.
    const Json failed =
        runTask(store().updatePayments(id, {paid[0], PaymentModel{14, 1.0, "cash", {}, {}}.toJson()}));
    EXPECT_EQ(failed, (Json{{"status", "error"},
                            {"message", "❌ Error while updating Payments: The statement was refused."}}));
    EXPECT_EQ(stored(id).size(), 2u) << "a failed update leaves the payments as they were";
}

// ---- Marks ------------------------------------------------------------------

TEST_P(SellMSSQLTest, SyncMarksSoftDeleteOnlineIdAndPreparingStatus) {
    const long long a = stored(sale({line(7, 1.0), line(8, 1.0)})).sellId;
    const long long b = stored(sale({line(7, 1.0)})).sellId;
    LogCapture log;
    // A sale without an online id and a sale that does not exist both give nullopt; only the
    // console line tells them apart.
    EXPECT_FALSE(runTask(store().getOnlineSaleId(a)).has_value());
    EXPECT_TRUE(log.contains("❌ No online_sale_id found for Sell ID: " + std::to_string(a)));
    EXPECT_FALSE(runTask(store().getOnlineSaleId(9999)).has_value());
    EXPECT_TRUE(log.contains("❌ No data found for Sell ID: 9999"));

    runTask(store().updateSellSyncStatus("W00001", 512));
    EXPECT_TRUE(log.contains("✅ Sell Sync Status Updated Successfully for Invoice: W00001"));
    EXPECT_EQ(runTask(store().getOnlineSaleId(a)), 512);
    EXPECT_EQ(sql("SELECT is_sync FROM sells WHERE id = ?", {b}).at(0)["is_sync"], 0);
    // With updateWord in place of an invoice number, the second argument is the sale's own id, not
    // an online id. The sale goes back to unsynced and keeps its online id 512.
    runTask(store().updateSellSyncStatus(SellMSSQL::updateWord, a));
    EXPECT_EQ(sql("SELECT is_sync, online_sale_id FROM sells WHERE id = ?", {a}).at(0),
              (Json{{"is_sync", 0}, {"online_sale_id", 512}}));
    // Pasted into the statement, the OR would match every sale; bound, it is just an invoice
    // number no sale has. The count can be 0 only because the step before reset sale a.
    runTask(store().updateSellSyncStatus("W00001' OR '1'='1", 7));
    EXPECT_EQ(sql("SELECT COUNT(*) AS n FROM sells WHERE is_sync = 1").at(0)["n"], 0)
        << "the invoice number is bound";
    EXPECT_EQ(runTask(store().getInvoiceNumber(a)), "W00001");
    EXPECT_FALSE(runTask(store().getInvoiceNumber(9999)).has_value());

    // One second later, so that a deletion stamp of 09:30:01.250 cannot be confused with the
    // creation time.
    m_clock.advanceMicros(1'000'000);
    EXPECT_EQ(runTask(store().softDeleteSell(a)),
              (Json{{"status", "success"}, {"message", "Sell soft deleted successfully"}}));
    if (standIn()) // the stand-in's GETDATE() follows the program's clock
        EXPECT_EQ(sql("SELECT deleted_at FROM sells WHERE id = ?", {a}).at(0)["deleted_at"],
                  "2024-05-01 09:30:01.250");
    EXPECT_FALSE(sql("SELECT deleted_at FROM sells WHERE id = ?", {a}).at(0)["deleted_at"].is_null());
    EXPECT_EQ(storedLines(a).size(), 2u) << "lines stay with a deleted sale";
    // Deleting an unknown id is a success too: an update that touches no row is not treated as an
    // error.
    EXPECT_EQ(runTask(store().softDeleteSell(9999))["status"], "success");

    const Rows lineIds = sql("SELECT id FROM product_sell WHERE sell_id = ? ORDER BY id", {a});
    // Only the second line is marked, so the null checked on the first shows that the update goes
    // by line id and not by sale.
    runTask(store().updatePreparingStatus(lineIds.at(1)["id"].get<long long>(), "complete"));
    EXPECT_TRUE(log.contains("✅ preparing_status updated successfully."));
    const Rows states = sql("SELECT preparing_status FROM product_sell WHERE sell_id = ? ORDER BY id", {a});
    EXPECT_TRUE(states.at(0)["preparing_status"].is_null());
    EXPECT_EQ(states.at(1)["preparing_status"], "complete");
}

// Without a connection each method answers in its own form: empty text, nullopt, false or the
// error map. The last two calls return nothing to check, so for them it matters only that they end
// normally.
TEST_P(SellMSSQLTest, NotConnectedAnswersAtOnceWithoutTouchingTheDatabase) {
    MSSQLConnection fresh(nullptr);
    SellMSSQL idle(fresh);
    LogCapture log;
    const Json notConnected{{"status", "error"}, {"message", "❌ Not connected to the database."}};
    EXPECT_EQ(runTask(idle.getSells()), "");
    EXPECT_FALSE(runTask(idle.insertCompleteSell(sale({line(7, 1.0)}))).has_value());
    EXPECT_FALSE(runTask(idle.insertSell(sale({}).toJson())).has_value());
    EXPECT_EQ(runTask(idle.updateSell(1, sale({}).toJson())), notConnected);
    EXPECT_EQ(runTask(idle.updateProductSell(1, {})), notConnected);
    EXPECT_EQ(runTask(idle.updatePayments(1, {})), notConnected);
    EXPECT_EQ(runTask(idle.softDeleteSell(1)), notConnected);
    EXPECT_FALSE(runTask(idle.getOnlineSaleId(1)).has_value());
    EXPECT_FALSE(runTask(idle.updateSellShippingStatus(1, "5", "shipped")));
    runTask(idle.updateSellSyncStatus("W00001", 5));
    runTask(idle.updatePreparingStatus(1, "complete"));
    EXPECT_TRUE(log.contains("❌ Not connected to the database."));
}

// Doubling is how T-SQL writes a quote inside a literal. Text without quotes, including multi-byte
// UTF-8, passes through unchanged.
TEST(SellMSSQLEscape, DoublesEverySingleQuote) {
    EXPECT_EQ(SellMSSQL::escapeString("O'Neil's 'x'"), "O''Neil''s ''x''");
    EXPECT_EQ(SellMSSQL::escapeString("بدون"), "بدون");
}

// Targets belong to a suite by its name. InvoiceLockTest does not inherit them from its base class
// and needs its own line, as would another fixture derived from it.
INSTANTIATE_MSSQL_TARGETS(SellMSSQLTest);
INSTANTIATE_MSSQL_TARGETS(InvoiceLockTest);

} // namespace
