#include "database/sqlite/sell_sqlite.h"

#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"
#include "sell_store_cases.h"

#include <map>

namespace {
using SellStoreCases::line;
using SellStoreCases::sale;

class SellSqliteTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        Clock::setInstance(&m_clock);
        m_db = runTask(DatabaseHelper::instance().database());
    }

    Rows rows(const std::string& sql, SqlArgs args = {}) {
        return runTask([](Database* db, std::string sql, SqlArgs args) -> QCoro::Task<Rows> {
            co_return co_await db->rawQuery(sql, args);
        }(m_db, sql, std::move(args)));
    }
    void exec(const std::string& sql, SqlArgs args = {}) {
        runTask([](Database* db, std::string sql, SqlArgs args) -> QCoro::Task<void> {
            co_await db->execute(sql, args);
        }(m_db, sql, std::move(args)));
    }
    long long insertInvoice(const Json& invoiceNo) {
        exec("INSERT INTO sells (invoice_no, is_suspend, is_sync, status) VALUES (?, 0, 0, 'final')",
             {invoiceNo});
        return rows("SELECT max(id) AS id FROM sells")[0]["id"].get<long long>();
    }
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

    FakeClock m_clock{DateTime::fromLocal(2024, 5, 1, 9, 30, 0, 250000)};
    Database* m_db = nullptr;
    SellSqlite m_store;
};

// ---- Invoice numbering ------------------------------------------------------

using SellStoreCases::NumberCase;

class InvoiceNumberTest : public SellSqliteTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(InvoiceNumberTest, FollowsTheNewestSale) {
    const NumberCase& tc = GetParam();
    if (tc.setting)
        Settings::instance().setString(SettingsKeys::defaultInvoiceNumber, *tc.setting);
    long long last = 0;
    for (const Json& invoice : tc.stored)
        last = insertInvoice(invoice);
    if (tc.newestDeleted) {
        ASSERT_EQ(runTask(m_store.softDeleteSell(last))["status"], "success");
    }
    LogCapture log;
    EXPECT_EQ(runTask(m_store.getNextInvoiceNumber()), tc.local);
    EXPECT_EQ(log.contains("❌ Error fetching invoice number: "), tc.localLogsError) << log.all();
    // A stored sale receives exactly that number.
    EXPECT_EQ(store(sale({line(1, 1.0)})).invoiceNumber, tc.local);
}

INSTANTIATE_TEST_SUITE_P(Numbers, InvoiceNumberTest, ::testing::ValuesIn(SellStoreCases::numberCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Storing a whole sale ---------------------------------------------------

TEST_F(SellSqliteTest, StoresHeaderLinesAndPaymentsTogether) {
    SellModel s = sale({line(7, 2.0, "no ice"), line(9, 1.0)},
                       {PaymentModel{11, 30.0, "cash", "Cash", std::nullopt},
                        PaymentModel{12, 10.0, "custom_pay_2", std::nullopt, "TX"}});
    s.id = 99;          // ignored
    s.onlineSaleId = 5; // ignored
    s.isQuotation = true;
    s.shippingStatus = "ordered";
    const StoredSell first = store(s);
    EXPECT_EQ(first.invoiceNumber, "W00001");
    const StoredSell second = store(s);
    EXPECT_EQ(second.invoiceNumber, "W00002");
    EXPECT_NE(first.sellId, second.sellId);

    const Rows header = rows("SELECT * FROM sells WHERE id = ?", {first.sellId});
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(header[0]["invoice_no"], "W00001");
    EXPECT_EQ(header[0]["status"], "ordered") << "a shipping status is stored as the status";
    EXPECT_EQ(header[0]["is_quotation"], 1);
    EXPECT_EQ(header[0]["is_sync"], 0);
    EXPECT_TRUE(header[0]["online_sale_id"].is_null());
    EXPECT_TRUE(header[0]["deleted_at"].is_null());
    EXPECT_EQ(header[0]["packing_charge"], 1.5);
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
        auto c = store->insertSell(s.toJson());
        auto d = store->insertSell(s.toJson());
        std::vector<std::string> out;
        out.push_back((co_await std::move(a)).value().invoiceNumber);
        out.push_back((co_await std::move(b)).value().invoiceNumber);
        out.push_back((co_await std::move(c))["invoiceNumber"].get<std::string>());
        out.push_back((co_await std::move(d))["invoiceNumber"].get<std::string>());
        co_return out;
    }(&m_store, sale({line(7, 1.0)})));
    std::vector<std::string> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"W00001", "W00002", "W00003", "W00004"}));
}

TEST_F(SellSqliteTest, SingleInsertsChooseTheStatusAndThrowOnBadMaps) {
    for (const SellStoreCases::StatusCase& tc : SellStoreCases::statusCases()) {
        Json map = sale({}).toJson();
        map.erase("shipping_status");
        if (!tc.shipping.is_discarded())
            map["shipping_status"] = tc.shipping;
        map["status"] = tc.status;
        if (!tc.stored) {
            EXPECT_ANY_THROW(runTask(m_store.insertSell(map))) << map.dump();
            continue;
        }
        const Json result = runTask(m_store.insertSell(map));
        EXPECT_EQ(rows("SELECT status FROM sells WHERE id = ?", {result["sellId"]})[0]["status"], tc.stored);
    }
    Json notBoolean = sale({}).toJson();
    notBoolean["is_quotation"] = 1;
    EXPECT_ANY_THROW(runTask(m_store.insertSell(notBoolean)));

    // Lines and payments on their own.
    Json lineMap = line(7, 1.0).toJson();
    lineMap["sell_id"] = 1;
    runTask(m_store.insertProductSell(lineMap));
    lineMap["enable_stock"] = 1;
    LogCapture log;
    EXPECT_ANY_THROW(runTask(m_store.insertProductSell(lineMap)));
    EXPECT_TRUE(log.contains("❌ Error inserting Product Sell: "));
    EXPECT_EQ(storedLines(1).size(), 1u);

    const std::vector<Json> payments{PaymentModel{1, 2.0, "cash", std::nullopt, std::nullopt}.toJson(),
                                     Json{{"account_id", 2}, {"amount", Json::object()}, {"method", "card"}}};
    EXPECT_ANY_THROW(runTask(m_store.insertPayments(payments, 1)));
    EXPECT_TRUE(log.contains("❌ Error inserting Payments: "));
    EXPECT_EQ(rows("SELECT count(*) AS n FROM payments")[0]["n"], 0) << "no payment of a failed list is kept";
    runTask(m_store.insertPayments({payments[0], payments[0]}, 1));
    EXPECT_EQ(rows("SELECT count(*) AS n FROM payments WHERE sell_id = 1")[0]["n"], 2);
}

// ---- Listing ----------------------------------------------------------------

TEST_F(SellSqliteTest, ListsUndeletedSalesNewestFirstWithTheirLinesAndPayments) {
    std::vector<long long> ids;
    for (const SellStoreCases::ListSeed& seed : SellStoreCases::listSeeds()) {
        SellModel s =
            sale({line(7, 1.0), line(9, 2.0)}, {PaymentModel{3, 1.0, "cash", std::nullopt, std::nullopt}});
        s.isSuspend = seed.suspend;
        const long long id = store(s).sellId;
        if (seed.sync)
            runTask(m_store.updateSellSyncStatus("W0000" + std::to_string(ids.size() + 1), 500 + id));
        if (seed.deleted)
            runTask(m_store.softDeleteSell(id));
        ids.push_back(id);
    }
    auto listed = [&](std::optional<long long> id, std::optional<long long> suspend,
                      std::optional<long long> sync) {
        std::vector<long long> out;
        for (const Json& r : runTask(m_store.getSells(id, suspend, sync)))
            out.push_back(r["id"].get<long long>());
        return out;
    };
    EXPECT_EQ(listed({}, 1, 0), (std::vector<long long>{ids[4], ids[0]}))
        << "held, unsynchronised, undeleted";
    EXPECT_EQ(listed({}, 0, 1), (std::vector<long long>{ids[2]}));
    EXPECT_EQ(listed({}, {}, {}), (std::vector<long long>{ids[5], ids[4], ids[3], ids[2], ids[0]}));
    EXPECT_EQ(listed(ids[3], {}, {}), (std::vector<long long>{ids[3]}));
    EXPECT_TRUE(listed(ids[1], {}, {}).empty()) << "a deleted sale is not listed";

    const Rows one = runTask(m_store.getSells(ids[0]));
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(one[0]["products"].size(), 2u);
    EXPECT_EQ(one[0]["products"][1]["variation_id"], 9);
    EXPECT_EQ(one[0]["payments"][0]["method"], "cash");
    const SellModel read = SellModel::fromJson(one[0]);
    EXPECT_EQ(read.products.size(), 2u);

    // A sale without lines or payments lists empty lists; at most 200, newest first.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250) "
         "INSERT INTO sells (invoice_no, is_suspend, is_sync) SELECT 'B' || i, 0, 0 FROM n");
    const Rows many = runTask(m_store.getSells());
    ASSERT_EQ(many.size(), 200u);
    EXPECT_EQ(many[0]["invoice_no"], "B250");
    EXPECT_TRUE(many[0]["products"].is_array() && many[0]["products"].empty());
    EXPECT_TRUE(many[0]["payments"].is_array() && many[0]["payments"].empty());
}

// ---- Editing ----------------------------------------------------------------

using SellStoreCases::Lines;
using SellStoreCases::ReconcileCase;

class ReconcileTest : public SellSqliteTest, public ::testing::WithParamInterface<ReconcileCase> {};

TEST_P(ReconcileTest, PairsStoredRowsWithGivenLinesPerVariation) {
    const ReconcileCase& tc = GetParam();
    const long long id = store(sale(SellStoreCases::linesOf(tc.stored))).sellId;
    const long long other = store(sale({line(7, 4.0)})).sellId;
    const Rows before = rows("SELECT id FROM product_sell WHERE sell_id = ? ORDER BY id", {id});

    const Json result = runTask(m_store.updateProductSell(id, SellStoreCases::lineMaps(tc.given, "edited")));
    EXPECT_EQ(result["status"], "success");
    EXPECT_EQ(result["message"], "Product sell updated successfully");
    EXPECT_EQ(result["existingVariation"], tc.existing);
    EXPECT_EQ(storedLines(id), tc.after);
    EXPECT_EQ(storedLines(other), (Lines{{7, 4.0}})) << "another sale's lines are untouched";
    const Rows afterIds = rows("SELECT id FROM product_sell WHERE sell_id = ? ORDER BY id", {id});
    for (int i = 0; i < tc.keptRowIds; ++i)
        EXPECT_EQ(afterIds.at(i)["id"], before.at(i)["id"]) << "an updated line keeps its row";
    for (const Json& r : rows("SELECT description FROM product_sell WHERE sell_id = ?", {id}))
        EXPECT_EQ(r["description"], "edited");
}

INSTANTIATE_TEST_SUITE_P(Edits, ReconcileTest, ::testing::ValuesIn(SellStoreCases::reconcileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SellSqliteTest, AFailedReconciliationChangesNothing) {
    const long long id = store(sale({line(7, 1.0), line(9, 2.0)})).sellId;
    exec("CREATE TRIGGER refuse_line BEFORE INSERT ON product_sell WHEN NEW.variation_id = 666 "
         "BEGIN SELECT RAISE(ABORT, 'line refused'); END");
    Json badStock = line(9, 8.0).toJson();
    badStock["enable_stock"] = "yes";
    Json noVariation = line(9, 8.0).toJson();
    noVariation.erase("variation_id");
    for (const Json& bad : {line(666, 1.0).toJson(), badStock, noVariation}) {
        LogCapture log;
        const std::vector<Json> given{line(7, 5.0).toJson(), bad};
        const Json result = runTask(m_store.updateProductSell(id, given));
        EXPECT_EQ(result["status"], "error");
        EXPECT_EQ(result["message"].get<std::string>().rfind("❌ Error while updating Product Sell: ", 0), 0u);
        EXPECT_TRUE(log.contains("❌ Error updating Product Sell: "));
        EXPECT_EQ(storedLines(id), (Lines{{7, 1.0}, {9, 2.0}}));
    }
    // A stored quantity that is not a real number is refused.
    exec("UPDATE product_sell SET quantity = 'lots' WHERE sell_id = ?", {id});
    EXPECT_EQ(runTask(m_store.updateProductSell(id, {}))["status"], "error");
}

TEST_F(SellSqliteTest, UpdatesTheHeaderOfAnExistingSaleOnly) {
    SellModel s = sale({line(7, 1.0)});
    const StoredSell stored = store(s);
    runTask(m_store.updateSellSyncStatus("W00001", 512));
    m_clock.advanceMicros(60'000'000);
    s.finalTotal = 55.5;
    s.isSuspend = 1;
    s.status = "draft";
    s.shippingStatus = "ordered";
    s.invoiceNo = "X99";
    const Json result = runTask(m_store.updateSell(stored.sellId, s.toJson()));
    EXPECT_EQ(result, (Json{{"status", "success"}, {"invoice_no", "W00001"}, {"sellId", stored.sellId}}));
    const Json row = rows("SELECT * FROM sells WHERE id = ?", {stored.sellId})[0];
    EXPECT_EQ(row["final_total"], 55.5);
    EXPECT_EQ(row["is_suspend"], 1);
    EXPECT_EQ(row["status"], "draft") << "the shipping status plays no part in an update";
    EXPECT_EQ(row["invoice_no"], "W00001");
    EXPECT_EQ(row["is_sync"], 1);
    EXPECT_EQ(row["online_sale_id"], 512);
    EXPECT_EQ(row["created_at"], "2024-05-01 09:30:00.250");
    EXPECT_EQ(row["updated_at"], "2024-05-01T09:31:00.250");

    LogCapture log;
    const Json missing = runTask(m_store.updateSell(stored.sellId + 100, s.toJson()));
    EXPECT_EQ(missing["status"], "error");
    EXPECT_EQ(missing["message"], "❌ Error while updating Sell: ❌ Failed to update sell");
    EXPECT_TRUE(log.contains("❌ Error updating Sell: "));
    Json notBoolean = s.toJson();
    notBoolean["is_quotation"] = 0;
    EXPECT_EQ(runTask(m_store.updateSell(stored.sellId, notBoolean))["status"], "error");
}

TEST_F(SellSqliteTest, ReplacesPaymentsAllOrNothing) {
    const PaymentModel cash{11, 30.0, "cash", std::nullopt, std::nullopt};
    const long long id = store(sale({line(7, 1.0)}, {cash, cash})).sellId;
    const long long other = store(sale({line(7, 1.0)}, {cash})).sellId;
    const std::vector<Json> card{PaymentModel{12, 40.0, "card", "Card", std::nullopt}.toJson()};
    EXPECT_EQ(runTask(m_store.updatePayments(id, card)),
              (Json{{"status", "success"}, {"message", "Payments replaced successfully"}}));
    EXPECT_EQ(rows("SELECT account_id, amount, method FROM payments WHERE sell_id = ?", {id}),
              (Rows{Json{{"account_id", 12}, {"amount", 40.0}, {"method", "card"}}}));

    const std::vector<Json> broken{cash.toJson(),
                                   Json{{"account_id", 1}, {"amount", Json::array()}, {"method", "x"}}};
    LogCapture log;
    const Json failed = runTask(m_store.updatePayments(id, broken));
    EXPECT_EQ(failed["status"], "error");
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

    runTask(m_store.updateSellSyncStatus("W00001", 512));
    EXPECT_EQ(runTask(m_store.getOnlineSaleId(a)), 512);
    EXPECT_EQ(rows("SELECT is_sync FROM sells WHERE id = ?", {a})[0]["is_sync"], 1);
    EXPECT_EQ(rows("SELECT is_sync FROM sells WHERE id = ?", {b})[0]["is_sync"], 0);
    runTask(m_store.updateSellSyncStatus(SellSqlite::updateWord, a));
    EXPECT_EQ(rows("SELECT is_sync, online_sale_id FROM sells WHERE id = ?", {a})[0],
              (Json{{"is_sync", 0}, {"online_sale_id", 512}}));
    runTask(m_store.updateSellSyncStatus("W00001' OR '1'='1", 7));
    EXPECT_EQ(rows("SELECT count(*) AS n FROM sells WHERE is_sync = 1")[0]["n"], 0)
        << "the invoice number is bound";

    exec("UPDATE sells SET online_sale_id = 'abc' WHERE id = ?", {b});
    EXPECT_FALSE(runTask(m_store.getOnlineSaleId(b)).has_value());

    m_clock.advanceMicros(1'000'000);
    EXPECT_EQ(runTask(m_store.softDeleteSell(a)),
              (Json{{"status", "success"}, {"message", "Sell soft deleted successfully"}}));
    EXPECT_EQ(rows("SELECT deleted_at FROM sells WHERE id = ?", {a})[0]["deleted_at"],
              "2024-05-01T09:30:01.250");
    EXPECT_EQ(storedLines(a).size(), 1u) << "lines stay with a deleted sale";
    EXPECT_EQ(runTask(m_store.softDeleteSell(9999))["status"], "success");
    EXPECT_FALSE(runTask(m_store.getInvoiceNumber(9999)).has_value());
    EXPECT_EQ(runTask(m_store.getInvoiceNumber(a)), "W00001");
}

TEST_F(SellSqliteTest, ShippingStatusMatchesTheServerId) {
    SellModel s = sale({line(7, 1.0)});
    const long long id = store(s).sellId;
    runTask(m_store.updateSellSyncStatus("W00001", 512));
    for (const SellStoreCases::ShippingCase& tc : SellStoreCases::shippingCases()) {
        LogCapture log;
        EXPECT_EQ(runTask(m_store.updateSellShippingStatus(tc.waiter, tc.onlineId, tc.status)), tc.local)
            << tc.onlineId;
        const Json row = rows("SELECT status, res_waiter_id FROM sells WHERE id = ?", {id})[0];
        EXPECT_EQ(row["status"], tc.storedStatus);
        EXPECT_EQ(row["res_waiter_id"], tc.storedWaiter);
        EXPECT_EQ(log.contains("⚠️ No fields to update."), !tc.waiter && !tc.status);
    }
}
} // namespace
