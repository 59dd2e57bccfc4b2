#include "controller/checkout_run.h"
#include "controller/sell_controller.h"

#include "fake_back_office_fixture.h"
#include "fake_raw_print_layer.h"
#include "fake_receipt_printer.h"
#include "fake_ticket_lookups.h"
#include "fake_timers.h"
#include "process_mssql.h"
#include "sale_fixture.h"
#include "store_choice_fixture.h"
#include "till_process.h"

#include "controller/checkout_catalogue.h"
#include "controller/prints_in_flight.h"
#include "controller/sale_poster.h"
#include "controller/store_sync_marks.h"
#include "helpers/timers.h"
#include "printing/event_gate.h"
#include "printing/invoice_printing.h"
#include "state/home_widget/final_paid_modal_state.h"
#include "state/non_sync/non_sync_page_state.h"

#include "database/mssql/mssql_connection.h"
#include "database/sqlite/sell_sqlite.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <set>

#include <gmock/gmock.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr const char* kSellPath = "/connector/api/sell";

Json cartLine(int product, double quantity, double price) {
    Json line;
    line["variationId"] = std::to_string(100 + product);
    line["quantity"] = quantity;
    line["price"] = price;
    return line;
}

// A paid cash sale of products 1 and 2 (2 under warranty).
Json checkout(const char* service = "2", const char* isFrom = "paid") {
    Json map = Json::parse(R"({"locationId":1,"descriptions":{},"paymentMethod":"Cash","amountReceived":"50",
        "change":15.0,"contact_id":1,"discount":0,"discountType":"fixed","finalTotal":35.0,
        "waiter_id":4,"table_id":2,"serviceCharge":5.0,"shipping_address":"Zone 1","shipping_details":"",
        "print_invoice":true})");
    map["selectedVariations"] = Json::array({cartLine(1, 1.0, 11.0), cartLine(2, 2.0, 12.0)});
    map["selectedServiceId"] = service;
    map["isFrom"] = isFrom;
    return map;
}

class CheckoutRunTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        seedSaleCatalogue(3, {2});
    }

    // The one sale post the fake received.
    RecordedRequest onlyRequestTo(const std::string& path) const {
        const auto requests = m_fake.requestsTo(path);
        EXPECT_EQ(requests.size(), 1u) << path;
        return requests.empty() ? RecordedRequest{} : requests.front();
    }

    Json storedSale(long long id = 1) {
        const Rows rows = runTask(SellSqlite().getSells(id));
        return rows.empty() ? Json() : rows.front();
    }
    static bool waitUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

    SaleSeams m_seams;
    LogCapture m_log;
};

// Type of service "1": stored, printed, posted and marked before the screen
// is replaced; the server gets exactly what was printed.
TEST_F(CheckoutRunTest, ShippingSaleIsStoredPrintedPostedMarkedThenNavigates) {
    Settings::instance().setBool(SettingsKeys::paidCustomer, true);
    size_t requestsAtNavigation = 0;
    m_seams.onNavigate = [&] { requestsAtNavigation = m_fake.requestsTo(kSellPath).size(); };

    runTask(m_seams.checkout(checkout("1")));

    ASSERT_EQ(m_seams.prints().size(), 1u);
    const auto& print = m_seams.prints()[0];
    const Json& sale = print.payload["sells"];
    const Json stored = storedSale();
    EXPECT_EQ(sale["invoice_no"], stored["invoice_no"]);
    EXPECT_NE(sale["invoice_no"], "");
    EXPECT_TRUE(print.customer);
    EXPECT_FALSE(print.modified);
    EXPECT_EQ(print.previousQuantities, Json::object());
    EXPECT_EQ(print.title, "");
    ASSERT_EQ(sale["products"].size(), 2u);
    EXPECT_EQ(sale["products"][0]["warranty_duration"], "");
    EXPECT_EQ(sale["products"][1]["warranty_duration"], "6 Months");
    EXPECT_EQ(sale["products"][1]["quantity"], 2.0);
    EXPECT_EQ(sale["payments"].dump(),
              R"([{"account_id":5,"amount":35.0,"amountReceived":50.0,"method":"cash"}])");
    EXPECT_EQ(sale["res_waiter_id"], 4);
    EXPECT_FALSE(sale.contains("shipping_status"));

    const RecordedRequest post = onlyRequestTo(kSellPath);
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.body, print.payload.dump());
    EXPECT_EQ(requestsAtNavigation, 1u);
    ASSERT_EQ(m_seams.routes().size(), 1u);
    EXPECT_EQ(m_seams.routes()[0].name, RouteNames::homeScreen);
    EXPECT_TRUE(m_seams.routes()[0].arguments.is_null());

    EXPECT_EQ(stored["is_sync"], 1);
    EXPECT_TRUE(stored["online_sale_id"].is_number_integer());
    EXPECT_EQ(stored["products"].size(), 2u);
    EXPECT_EQ(stored["payments"].size(), 1u);
    EXPECT_TRUE(m_seams.messages().empty()) << m_seams.allMessages();
    EXPECT_TRUE(m_log.contains("✅ Sell posted successfully! Response: "));
}

// Other types post in the background after the screen was replaced; nobody
// holds the run or its checkout once it is started.
// Cash and card: the receipt gets what each part paid as received (else it
// reads "Credit Sale" with nothing received); the posted body stays as built.
TEST_F(CheckoutRunTest, CashAndCardPrintsAsPaidAndPostsTheBodyUnchanged) {
    Settings::instance().setBool(SettingsKeys::paidCustomer, true);
    Json map = checkout("1");
    map["paymentMethod"] = "Cash + Card";
    map["amountReceived"] = "20";
    map["cardAmountReceived"] = "15";
    map["change"] = 0.0;

    runTask(m_seams.checkout(map));

    ASSERT_EQ(m_seams.prints().size(), 1u);
    EXPECT_EQ(m_seams.prints()[0].pulse, DrawerPulse::open);
    const Json& printed = m_seams.prints()[0].payload["sells"]["payments"];
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0]["amountReceived"], 20.0);
    EXPECT_EQ(printed[1]["amountReceived"], 15.0);
    const Json posted = Json::parse(onlyRequestTo(kSellPath).body)["sells"]["payments"];
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_FALSE(posted[0].contains("amountReceived") || posted[1].contains("amountReceived"))
        << posted.dump();
}

TEST_F(CheckoutRunTest, OtherTypesPostAfterTheScreenChangeAndOwnTheirData) {
    FakeReply slow = FakeReply::json(200, Json::parse(R"({"success":1,"id":512})"));
    slow.delayMs = 150;
    m_fake.script("POST", kSellPath, slow);
    bool syncedAtNavigation = true;
    m_seams.onNavigate = [&] { syncedAtNavigation = storedSale()["is_sync"] == 1; };

    {
        Json map = checkout("2");
        auto started = SellController::generatePayload(std::move(map));
    }
    ASSERT_TRUE(waitUntil([&] { return m_seams.routes().size() == 1; }));
    EXPECT_FALSE(syncedAtNavigation);
    ASSERT_TRUE(waitUntil([&] { return storedSale()["is_sync"] == 1; }));
    EXPECT_EQ(storedSale()["online_sale_id"], 512);
    const Json sale = onlyRequestTo(kSellPath).json()["sells"];
    EXPECT_EQ(sale["packing_charge"], 5.0);
    EXPECT_EQ(sale["res_waiter_id"], "0");
}

TEST_F(CheckoutRunTest, PrintsPlacedOrdersAlwaysAndPaidSalesWhenAsked) {
    Settings::instance().setBool(SettingsKeys::placeOrderCustomer, true);
    Settings::instance().setBool(SettingsKeys::paidCustomer, false);
    struct Case {
        const char* isFrom;
        Json printInvoice;
        int prints;
        bool customer;
    };
    const std::vector<Case> cases = {{"place orders", nullptr, 1, true},
                                     {"paid", true, 1, false},
                                     {"paid", false, 0, false},
                                     {"paid", nullptr, 0, false},
                                     {"quotation", true, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.isFrom) + " " + c.printInvoice.dump());
        SaleSeams seams;
        Json map = checkout("1", c.isFrom);
        map["print_invoice"] = c.printInvoice;
        runTask(seams.checkout(map));
        ASSERT_EQ(static_cast<int>(seams.prints().size()), c.prints);
        if (c.prints) {
            EXPECT_EQ(seams.prints()[0].customer, c.customer);
        }
        EXPECT_EQ(seams.routes().size(), 1u);
    }
}

// A placed order, then the same order edited and paid: the edit prints only
// what changed and replaces the sale on the server by its online id.
TEST_F(CheckoutRunTest, PlacedOrderThenEditReplacesTheSaleOnTheServer) {
    runTask(m_seams.checkout(checkout("1", "place orders")));
    const Json placed = onlyRequestTo(kSellPath).json()["sells"];
    EXPECT_EQ(placed["shipping_status"], "ordered");
    EXPECT_EQ(placed["is_suspend"], 1);
    const Json first = storedSale();
    const long long onlineId = first["online_sale_id"].get<long long>();

    Json edit = checkout("1", "paid");
    edit["sellId"] = std::to_string(first["id"].get<long long>());
    edit["selectedVariations"] = Json::array({cartLine(1, 3.0, 11.0)});
    runTask(m_seams.checkout(edit));

    ASSERT_EQ(m_seams.prints().size(), 2u);
    const auto& print = m_seams.prints()[1];
    EXPECT_TRUE(print.modified);
    EXPECT_EQ(print.previousQuantities, Json::parse(R"({"101":1.0,"102":2.0})"));
    const Json sale = print.payload["sells"];
    EXPECT_FALSE(sale.contains("shipping_status"));
    EXPECT_EQ(sale["is_suspend"], 0);
    EXPECT_EQ(sale["invoice_no"], first["invoice_no"]);

    const auto replaced = m_fake.requestsTo(std::string(kSellPath) + "/" + std::to_string(onlineId));
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0].method, "PUT");
    EXPECT_EQ(replaced[0].body, print.payload.dump());
    const Json stored = storedSale();
    EXPECT_EQ(stored["is_sync"], 1);
    EXPECT_EQ(stored["products"].size(), 1u);
}

TEST_F(CheckoutRunTest, EditOfASaleTheServerNeverTookIsCreatedThere) {
    m_fake.script("POST", kSellPath, FakeReply::json(500, Json::object()));
    runTask(m_seams.checkout(checkout("1", "place orders")));
    EXPECT_EQ(storedSale()["is_sync"], 0);
    EXPECT_TRUE(storedSale()["online_sale_id"].is_null());

    m_fake.clearScripts();
    Json edit = checkout("1", "paid");
    edit["sellId"] = 1;
    runTask(m_seams.checkout(edit));

    EXPECT_EQ(m_fake.requestsTo(kSellPath).size(), 2u);
    EXPECT_EQ(m_fake.requestsTo(kSellPath).back().method, "POST");
    EXPECT_EQ(storedSale()["is_sync"], 1);
    EXPECT_TRUE(storedSale()["online_sale_id"].is_number_integer());
}

// A refusal, or a success without an integer id, leaves the sale stored and
// unsynchronised; the cashier is told and the next sale can start.
TEST_F(CheckoutRunTest, UnacceptedPostsLeaveTheSaleUnsynchronised) {
    const std::vector<FakeReply> replies = {
        FakeReply::json(422, Json::parse(R"({"error":"invalid"})")),
        FakeReply::json(200, Json::parse(R"({"success":0,"msg":"no"})")),
        FakeReply::json(201, Json::parse(R"({"success":true,"id":5})")),
        FakeReply::json(200, Json::parse(R"({"success":1,"id":"77"})")),
    };
    long long sellId = 0;
    for (const FakeReply& reply : replies) {
        SCOPED_TRACE(reply.body);
        ++sellId;
        SaleSeams seams;
        m_fake.script("POST", kSellPath, reply);
        runTask(seams.checkout(checkout("1")));
        const Json stored = storedSale(sellId);
        EXPECT_EQ(stored["is_sync"], 0);
        EXPECT_TRUE(stored["online_sale_id"].is_null());
        // A success without an integer id is "answer unknown", the others refusals.
        EXPECT_THAT(seams.allMessages(), HasSubstr("among the unsynchronised sales"));
        EXPECT_EQ(seams.routes().size(), 1u);
    }
}

TEST_F(CheckoutRunTest, PrinterFaultIsReportedAndTheSaleGoesOn) {
    m_seams.printerError = "paper out";
    runTask(m_seams.checkout(checkout("1")));

    EXPECT_EQ(m_seams.prints().size(), 1u);
    EXPECT_THAT(m_seams.allMessages(), HasSubstr("could not be printed (paper out)"));
    EXPECT_TRUE(m_log.contains("❌ Printing failed for invoice "));
    EXPECT_EQ(m_fake.requestsTo(kSellPath).size(), 1u);
    EXPECT_EQ(storedSale()["is_sync"], 1);
    EXPECT_EQ(m_seams.routes().size(), 1u);
}

TEST_F(CheckoutRunTest, LinesThatCannotBeFoundAreLeftOutAndNamed) {
    Json map = checkout("2");
    map["selectedVariations"].push_back(cartLine(40, 1.0, 9.0)); // no such variation
    execSql("UPDATE products SET is_inactive = 1 WHERE id = 3");
    map["selectedVariations"].push_back(cartLine(3, 1.0, 13.0)); // product not on sale

    runTask(m_seams.checkout(map));

    EXPECT_EQ(m_seams.prints()[0].payload["sells"]["products"].size(), 2u);
    EXPECT_TRUE(m_log.contains("No variation found for variationId: 140"));
    EXPECT_TRUE(m_log.contains("No product found for ID: 3"));
    EXPECT_THAT(m_seams.allMessages(), HasSubstr("variation 140"));
    EXPECT_THAT(m_seams.allMessages(), HasSubstr("variation 103"));
    EXPECT_EQ(storedSale()["products"].size(), 2u);
}

TEST_F(CheckoutRunTest, WithoutAnInvoiceNumberNothingHappensButTheCashierIsTold) {
    execSql("DROP TABLE payments");

    runTask(m_seams.checkout(checkout("1")));

    EXPECT_TRUE(m_log.contains("❌ Failed to insert Sell, invoice number not updated."));
    EXPECT_THAT(m_seams.allMessages(), HasSubstr("The sale was not saved"));
    EXPECT_TRUE(m_seams.prints().empty());
    EXPECT_TRUE(m_fake.requests().empty());
    EXPECT_TRUE(m_seams.routes().empty());
    EXPECT_TRUE(storedSale().is_null());
}

TEST_F(CheckoutRunTest, BrokenCheckoutStopsTheRunAndTellsTheCashier) {
    Json map = checkout("2");
    map.erase("paymentMethod");
    runTask(m_seams.checkout(map));

    EXPECT_THAT(m_seams.allMessages(), HasSubstr("The sale could not be completed"));
    EXPECT_TRUE(m_log.contains("❌ Sale processing stopped: "));
    EXPECT_TRUE(storedSale().is_null());
    EXPECT_TRUE(m_seams.routes().empty());
}

// With "SQL Server" chosen, the sale is stored, found again for its edit and
// marked synchronised in the SQL Server store; the next sale, with the local
// store chosen again, goes there.
TEST_F(CheckoutRunTest, SqlServerChoiceKeepsTheWholeRoadInTheSqlServerStore) {
    ProcessMSSQL server(supportDir() + "/sale_processing_server.db");
    Settings::instance().setString(SettingsKeys::selectedServer, "SQL Server");
    storeCredentials(); // the back office is reached with the chosen store's credentials
    seedSaleCatalogue(MSSQLConnection::instance(), 3, {2});
    runTask(m_seams.checkout(checkout("1", "place orders")));
    const Rows placed = server.sql("SELECT id, invoice_no, is_sync, online_sale_id FROM sells");
    ASSERT_EQ(placed.size(), 1u);
    // Lines and payment resolved from the SQL Server catalogue and methods.
    EXPECT_EQ(server.sql("SELECT variation_id, quantity FROM product_sell ORDER BY id"),
              (Rows{Json{{"variation_id", 101}, {"quantity", 1.0}},
                    Json{{"variation_id", 102}, {"quantity", 2.0}}}));
    EXPECT_EQ(server.sql("SELECT COUNT(*) AS n FROM payments").at(0)["n"], 1);
    EXPECT_EQ(placed[0]["invoice_no"], "W00001");
    EXPECT_EQ(placed[0]["is_sync"], 1);
    ASSERT_TRUE(placed[0]["online_sale_id"].is_number_integer());
    EXPECT_TRUE(storedSale().is_null()) << "nothing reached the local store";
    EXPECT_EQ(m_seams.routes().size(), 1u);

    Json edit = checkout("1", "paid");
    edit["sellId"] = std::to_string(placed[0]["id"].get<long long>());
    runTask(m_seams.checkout(edit));
    const std::string replacedPath = std::string(kSellPath) + "/" + placed[0]["online_sale_id"].dump();
    ASSERT_EQ(m_fake.requestsTo(replacedPath).size(), 1u) << "the edit replaced the sale by its online id";
    EXPECT_EQ(m_fake.requestsTo(replacedPath)[0].method, "PUT");
    EXPECT_EQ(server.sql("SELECT is_sync, is_suspend FROM sells").at(0),
              (Json{{"is_sync", 1}, {"is_suspend", 0}}));

    Settings::instance().setString(SettingsKeys::selectedServer, "SQLite");
    runTask(m_seams.checkout(checkout("1")));
    EXPECT_EQ(storedSale()["invoice_no"], "W00001");
    EXPECT_EQ(storedSale()["is_sync"], 1);
    EXPECT_EQ(server.sql("SELECT COUNT(*) AS n FROM sells").at(0)["n"], 1);
}

} // namespace

namespace {

// The stored sale's counts in the chosen store.
struct StoredCounts {
    long long sells = 0, lines = 0, payments = 0, synced = 0;
    bool operator==(const StoredCounts&) const = default;
};

// A store that stores no new sale (as a full disk or a locked file would).
class RefusingStore : public SaleRecords {
public:
    explicit RefusingStore(SaleRecords& real) : m_real(real) {}
    QCoro::Task<std::optional<StoredSell>> insertCompleteSell(SellModel) override { co_return std::nullopt; }
    QCoro::Task<std::optional<Json>> updateSell(long long id, SellModel sell) override {
        return m_real.updateSell(id, std::move(sell));
    }
    QCoro::Task<std::optional<SellModel>> findSell(long long id) override { return m_real.findSell(id); }

private:
    SaleRecords& m_real;
};

// Marks whose synchronised mark never takes (the store's write fails).
class UnmarkableMarks : public ForwardingMarks {
public:
    using ForwardingMarks::ForwardingMarks;
    QCoro::Task<bool> markSynchronised(SaleRef, long long) override { co_return false; }
};

// The second till's "Sync All", pressed by a checkout step of the first.
using Press = std::function<QCoro::Task<void>()>;

enum class PressPoint { afterStore, beforePost, afterAnswer, afterMark };

QCoro::Task<void> pressIf(TillProcess* till, int* presses, PressPoint at, PressPoint chosen) {
    if (at != chosen)
        co_return;
    ++*presses;
    co_await till->command("sync-all");
}

// A store that lets the other till press after it stored the sale.
class PressingStore : public SaleRecords {
public:
    PressingStore(SaleRecords& real, Press press) : m_real(real), m_press(std::move(press)) {}
    QCoro::Task<std::optional<StoredSell>> insertCompleteSell(SellModel sell) override {
        const std::optional<StoredSell> stored = co_await m_real.insertCompleteSell(std::move(sell));
        co_await m_press();
        co_return stored;
    }
    QCoro::Task<std::optional<Json>> updateSell(long long id, SellModel sell) override {
        return m_real.updateSell(id, std::move(sell));
    }
    QCoro::Task<std::optional<SellModel>> findSell(long long id) override { return m_real.findSell(id); }

private:
    SaleRecords& m_real;
    Press m_press;
};

// A poster that lets the other till press before the post leaves and after
// its answer came.
class PressingPoster : public SalePoster {
public:
    PressingPoster(SalePoster& real, Press before, Press after)
        : m_real(real), m_before(std::move(before)), m_after(std::move(after)) {}
    QCoro::Task<SellRequest> prepare(Json payload, std::optional<long long> onlineId) override {
        return m_real.prepare(std::move(payload), onlineId);
    }
    QCoro::Task<SellPost> send(SellRequest request, std::string key, RequestWatch* watch) override {
        co_await m_before();
        SellPost sent = co_await m_real.send(std::move(request), std::move(key), watch);
        co_await m_after();
        co_return sent;
    }

private:
    SalePoster& m_real;
    Press m_before;
    Press m_after;
};

// Marks that let the other till press after the sale was marked.
class PressingMarks : public ForwardingMarks {
public:
    PressingMarks(SyncMarks& real, Press press) : ForwardingMarks(real), m_press(std::move(press)) {}
    QCoro::Task<bool> markSynchronised(SaleRef sale, long long onlineId) override {
        const bool marked = co_await m_real.markSynchronised(sale, onlineId);
        co_await m_press();
        co_return marked;
    }

private:
    Press m_press;
};

QCoro::Task<bool> yes(std::string) {
    co_return true;
}

} // namespace

// Each step of a checkout fails in turn, on each store family: the sale is
// stored whole or not at all, reaches the back office at most once, is left
// unsynchronised or "answer unknown" when its post or mark failed, and the
// cashier is told once. Then the unsynchronised list finishes the job without
// a second copy on the back office.
class CheckoutRunFaultTest : public StoreChoiceTest {
protected:
    void SetUp() override {
        StoreChoiceTest::SetUp();
        if (onSqlServer())
            seedSaleCatalogue(MSSQLConnection::instance(), 3, {2});
        else
            seedSaleCatalogue(3, {2});
        Settings::instance().setBool(SettingsKeys::paidCustomer, true);
    }
    StoredCounts counts() {
        const auto count = [this](const std::string& sql) {
            return storedRows(sql).at(0)["n"].get<long long>();
        };
        return {count("SELECT COUNT(*) AS n FROM sells"), count("SELECT COUNT(*) AS n FROM product_sell"),
                count("SELECT COUNT(*) AS n FROM payments"),
                count("SELECT COUNT(*) AS n FROM sells WHERE is_sync = 1")};
    }
    size_t onBackOffice() { return m_fake.data()["sells"].size(); }
    std::set<std::string> keysSent() const {
        std::set<std::string> keys;
        for (const RecordedRequest& r : m_fake.requestsTo(kSellPath))
            keys.insert(r.header("Idempotency-Key").value_or("(none)"));
        return keys;
    }
};

TEST_P(CheckoutRunFaultTest, EachStepFailingLeavesOneWholeSaleSentAtMostOnce) {
    enum class Fault { none, store, print, postRefused, postLost, mark };
    struct Case {
        const char* name;
        Fault fault;
        long long stored; // sales stored by the checkout
        size_t onServer;  // sales on the back office after it
        long long synced; // of those stored
        bool answerUnknown;
    };
    const std::vector<Case> cases = {
        {"none", Fault::none, 1, 1, 1, false},           {"store", Fault::store, 0, 0, 0, false},
        {"print", Fault::print, 1, 1, 1, false},         {"post refused", Fault::postRefused, 1, 0, 0, false},
        {"answer lost", Fault::postLost, 1, 1, 0, true}, {"mark", Fault::mark, 1, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StoredCounts before = counts();
        const size_t serverBefore = onBackOffice();
        m_fake.clearScripts();
        m_fake.clearRequests();
        SaleSeams seams;
        RefusingStore refusing(*seams.store);
        UnmarkableMarks unmarkable(*seams.marks);
        switch (c.fault) {
        case Fault::none:
            break;
        case Fault::store:
            seams.store = &refusing;
            break;
        case Fault::print:
            seams.printerError = "paper out";
            break;
        case Fault::postRefused:
            m_fake.script("POST", kSellPath, FakeReply::json(500, {{"message", "Server Error"}}));
            break;
        case Fault::postLost:
            m_fake.loseAnswers("POST", kSellPath);
            break;
        case Fault::mark:
            seams.marks = &unmarkable;
            break;
        }

        runTask(seams.checkout(checkout("1")));

        const StoredCounts after = counts();
        EXPECT_EQ(after.sells - before.sells, c.stored);
        EXPECT_EQ(after.lines - before.lines, 2 * c.stored) << "the sale is stored whole";
        EXPECT_EQ(after.payments - before.payments, c.stored);
        EXPECT_EQ(after.synced - before.synced, c.synced);
        EXPECT_EQ(onBackOffice() - serverBefore, c.onServer);
        EXPECT_LE(m_fake.requestsTo(kSellPath).size(), 1u);
        EXPECT_EQ(seams.messages().size(), c.fault == Fault::none ? 0u : 1u) << seams.allMessages();
        EXPECT_EQ(seams.routes().size(), c.fault == Fault::store ? 0u : 1u);
        if (c.fault != Fault::none && !seams.messages().empty()) {
            EXPECT_EQ(seams.messages().back().kind, MessageKind::error);
        }
        if (!c.stored)
            continue;
        EXPECT_EQ(keysSent().size(), 1u);
        EXPECT_EQ(keysSent().count("(none)"), 0u);

        // The list shows the sale apart when its answer is unknown; Sync All
        // skips it and says so, and otherwise sends it.
        m_fake.clearScripts();
        NonSyncPageState list({}, nullptr, yes);
        runTask(list._fetchSells());
        EXPECT_EQ(list.unknownSells().size(), c.answerUnknown ? 1u : 0u);
        runTask(list._syncAllOrders());
        if (c.synced)
            continue;
        ASSERT_FALSE(seams.messages().empty());
        const std::string said = seams.messages().back().text;
        if (c.answerUnknown) {
            EXPECT_THAT(said, HasSubstr("0 sent, 0 failed, 1 skipped as \"answer unknown\"")) << said;
            EXPECT_EQ(m_fake.requestsTo(kSellPath).size(), 1u) << "Sync All sent nothing";
            ASSERT_EQ(list.unknownSells().size(), 1u);
            // The cashier confirms: the same key goes out and the back office
            // keeps its one copy.
            runTask(list.syncOne(*list.unknownSells()[0].id));
        } else {
            EXPECT_THAT(said, HasSubstr("1 sent, 0 failed, 0 skipped")) << said;
        }
        EXPECT_EQ(counts().synced - before.synced, 1);
        EXPECT_EQ(onBackOffice() - serverBefore, 1u) << "one copy on the back office";
        EXPECT_EQ(keysSent().size(), 1u) << "every send of the sale carries one key";
        EXPECT_TRUE(list.sells().empty());
    }
}

// A restored backup gives the next checkout the number of a sale still
// waiting: the checkout's post marks its own sale alone, and the list then
// sends the waiting one; each is marked with its own answer's id.
TEST_P(CheckoutRunFaultTest, ACheckoutSharingTheNumberOfAWaitingSaleMarksItsOwnSaleAlone) {
    m_fake.script("POST", kSellPath, FakeReply::json(500, {{"message", "Server Error"}}));
    SaleSeams refused;
    runTask(refused.checkout(checkout("1")));
    runTask(refused.checkout(checkout("1")));
    runStatement("UPDATE sells SET invoice_no = 'W00000' WHERE invoice_no = 'W00002'");
    m_fake.clearRequests();
    // The back office's ids in the order of the posts: 901, 902, 903.
    int answers = 0;
    m_fake.script("POST", kSellPath, [&answers](const RecordedRequest&) {
        return FakeReply::json(200, {{"success", 1}, {"id", 900 + ++answers}});
    });

    SaleSeams seams;
    runTask(seams.checkout(checkout("1")));
    EXPECT_TRUE(seams.messages().empty()) << seams.allMessages();
    const auto marks = [this] {
        return storedRows("SELECT invoice_no, is_sync, online_sale_id FROM sells ORDER BY id");
    };
    ASSERT_EQ(m_fake.requestsTo(kSellPath).size(), 1u);
    Rows rows = marks();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (Json{{"invoice_no", "W00001"}, {"is_sync", 0}, {"online_sale_id", nullptr}}));
    EXPECT_EQ(rows[2], (Json{{"invoice_no", "W00001"}, {"is_sync", 1}, {"online_sale_id", 901}}));

    NonSyncPageState list;
    runTask(list._fetchSells());
    runTask(list._syncAllOrders());
    ASSERT_EQ(m_fake.requestsTo(kSellPath).size(), 3u) << "the waiting sales are posted too";
    rows = marks();
    EXPECT_EQ(rows[1]["online_sale_id"], 902) << "newest first";
    EXPECT_EQ(rows[0]["online_sale_id"], 903);
    EXPECT_EQ(rows[2]["online_sale_id"], 901) << "kept";
    EXPECT_EQ(counts().synced, 3);
}

// A placed order synchronised under its server id, whose "sent" row an end
// between its marks (or an earlier version) left, and the till started again
// on that store: reopened for payment, nothing is asked; edited and placed
// again as an order, the edit is sent as any edit is, not held as "answer
// unknown".
TEST_P(CheckoutRunFaultTest, ASynchronisedSaleLeftWithASentRowIsAskedNothingAndItsEditIsSent) {
    SaleSeams placing;
    runTask(placing.checkout(checkout("1", "place orders")));
    const Rows placed = storedRows("SELECT id, is_sync, online_sale_id, invoice_no FROM sells");
    ASSERT_EQ(placed.size(), 1u);
    ASSERT_EQ(placed[0]["is_sync"], 1);
    const long long id = placed[0]["id"].get<long long>();
    const long long onlineId = placed[0]["online_sale_id"].get<long long>();
    runStatement("INSERT INTO sale_posts (sell_id, post_key, state, taken) VALUES (?, 'left-key', 1, 0)",
                 {id});
    StoreSyncMarks::resetSharedForTests();

    PaymentDialog::Sale reopened;
    reopened.saleId = std::to_string(id);
    reopened.finalTotal = 35;
    reopened.contactId = 1;
    reopened.typeOfServiceId = "1";
    FinalPaidModalState::Collaborators with;
    int handedOn = 0;
    with.routine = [&handedOn](Json) -> QCoro::Task<void> {
        ++handedOn;
        co_return;
    };
    std::vector<std::string> asked;
    with.askSendAnyway = [&asked](std::string question) -> QCoro::Task<bool> {
        asked.push_back(question);
        co_return false;
    };
    FinalPaidModalState dialog(reopened, with);
    dialog.fullPayment();
    EXPECT_EQ(runTask(dialog.confirm()), FinalPaidModalState::Confirmed::handedOn);
    EXPECT_TRUE(asked.empty()) << asked.front();
    EXPECT_EQ(handedOn, 1);

    m_fake.clearRequests();
    SaleSeams editing;
    Json edit = checkout("1", "place orders");
    edit["sellId"] = std::to_string(id);
    edit["selectedVariations"] = Json::array({cartLine(1, 3.0, 11.0)});
    runTask(editing.checkout(edit));
    EXPECT_EQ(m_fake.requestsTo(std::string(kSellPath) + "/" + std::to_string(onlineId)).size(), 1u)
        << "the edit was sent";
    EXPECT_TRUE(editing.messages().empty()) << editing.allMessages();
    const Rows after = storedRows("SELECT is_sync FROM sells WHERE id = " + std::to_string(id));
    EXPECT_EQ(after.at(0)["is_sync"], 1);
    EXPECT_TRUE(storedRows("SELECT state FROM sale_posts WHERE sell_id = " + std::to_string(id)).empty());
}

// The same loop with a second till, a process of its own on the same store,
// pressing "Sync All" at one point between the checkout's steps: the sale
// still reaches the back office as one copy under one key.
TEST_P(CheckoutRunFaultTest, ASecondTillsSyncAllBetweenTheStepsLeavesOneCopyAndOneKey) {
    enum class Fault { none, store, postRefused, postLost, mark };
    using Point = PressPoint;
    const std::string home = onSqlServer() ? supportDir() + "/second_till" : supportDir();
    QDir().mkpath(QString::fromStdString(home));
    Settings::instance().flush();
    const std::unique_ptr<TillProcess> second =
        onSqlServer() ? std::make_unique<TillProcess>(home, supportDir() + "/process_mssql_stand_in.db")
                      : std::make_unique<TillProcess>(home);
    ASSERT_TRUE(second->ready());
    const auto newestInvoice = [this]() -> std::string {
        const Rows rows = storedRows(onSqlServer() ? "SELECT TOP 1 invoice_no FROM sells ORDER BY id DESC"
                                                   : "SELECT invoice_no FROM sells ORDER BY id DESC LIMIT 1");
        return rows.empty() ? std::string() : rows.front()["invoice_no"].get<std::string>();
    };
    const auto copiesOf = [this](const std::string& invoice) {
        size_t copies = 0;
        for (const auto& [id, sell] : m_fake.data()["sells"].items())
            copies += sell.value("invoice_no", std::string()) == invoice;
        return copies;
    };
    const auto keysOf = [this](const std::string& invoice) {
        std::set<std::string> keys;
        for (const RecordedRequest& r : m_fake.requestsTo(kSellPath))
            if (r.json()["sells"].value("invoice_no", std::string()) == invoice)
                keys.insert(r.header("Idempotency-Key").value_or("(none)"));
        return keys;
    };
    for (const Fault fault : {Fault::none, Fault::store, Fault::postRefused, Fault::postLost, Fault::mark}) {
        for (const Point point :
             {Point::afterStore, Point::beforePost, Point::afterAnswer, Point::afterMark}) {
            SCOPED_TRACE(testing::Message()
                         << "fault " << static_cast<int>(fault) << ", press at " << static_cast<int>(point));
            m_fake.clearScripts();
            const std::string before = newestInvoice();
            int presses = 0;
            TillProcess* till = second.get();
            const auto pressAt = [till, &presses, point](Point at) -> Press {
                return [till, &presses, at, point] { return pressIf(till, &presses, at, point); };
            };
            SaleSeams seams;
            RefusingStore refusing(*seams.store);
            UnmarkableMarks unmarkable(*seams.marks);
            if (fault == Fault::store)
                seams.store = &refusing;
            if (fault == Fault::mark)
                seams.marks = &unmarkable;
            PressingStore store(*seams.store, pressAt(Point::afterStore));
            PressingPoster poster(*seams.poster, pressAt(Point::beforePost), pressAt(Point::afterAnswer));
            PressingMarks marks(*seams.marks, pressAt(Point::afterMark));
            seams.store = &store;
            seams.poster = &poster;
            seams.marks = &marks;
            if (fault == Fault::postRefused)
                m_fake.script("POST", kSellPath, FakeReply::json(500, {{"message", "Server Error"}}));
            if (fault == Fault::postLost)
                m_fake.loseAnswers("POST", kSellPath);

            runTask(seams.checkout(checkout("1")));

            const std::string invoice = newestInvoice();
            if (fault == Fault::store) {
                EXPECT_EQ(invoice, before) << "nothing stored";
                continue;
            }
            ASSERT_NE(invoice, before);
            // Even a refusal of the other till's post between the store and
            // this till's start leaves the sale its one key.
            EXPECT_LE(copiesOf(invoice), 1u);
            EXPECT_LE(keysOf(invoice).size(), 1u);

            // This till's list then finishes the job, sending an "answer
            // unknown" sale only on the cashier's yes.
            m_fake.clearScripts();
            NonSyncPageState list({}, nullptr, yes);
            runTask(list._fetchSells());
            runTask(list._syncAllOrders());
            for (const SellModel& sell : list.unknownSells())
                runTask(list.syncOne(*sell.id));
            EXPECT_TRUE(list.sells().empty());
            EXPECT_EQ(copiesOf(invoice), 1u) << "one copy on the back office";
            EXPECT_LE(keysOf(invoice).size(), 1u) << "one key for the sale";
            EXPECT_EQ(keysOf(invoice).count("(none)"), 0u);
            EXPECT_LE(presses, 1);
        }
    }
}

INSTANTIATE_STORE_KINDS(CheckoutRunFaultTest);

// A reopened sale whose last send got no answer: paid again without the
// cashier's yes it is stored and not sent; with it, it goes out with its one key.
TEST_F(CheckoutRunTest, AReopenedAnswerUnknownSaleIsSentOnlyWhenTheCashierSaidSo) {
    m_fake.loseAnswers("POST", kSellPath);
    runTask(m_seams.checkout(checkout("1")));
    ASSERT_EQ(m_fake.requestsTo(kSellPath).size(), 1u);
    const std::string key = m_fake.requestsTo(kSellPath)[0].header("Idempotency-Key").value_or("");
    m_fake.clearScripts();

    Json edit = checkout("1");
    edit["sellId"] = "1";
    SaleSeams unasked;
    runTask(unasked.checkout(edit));
    EXPECT_EQ(m_fake.requestsTo(kSellPath).size(), 1u) << "not sent again";
    EXPECT_THAT(unasked.allMessages(), HasSubstr("its answer is unknown, so it was not sent again"));
    EXPECT_EQ(storedSale()["is_sync"], 0);

    edit[CheckoutRun::sendAnywayKey] = true;
    SaleSeams asked;
    runTask(asked.checkout(edit));
    ASSERT_EQ(m_fake.requestsTo(kSellPath).size(), 2u);
    EXPECT_EQ(m_fake.requestsTo(kSellPath)[1].header("Idempotency-Key"), key);
    EXPECT_EQ(storedSale()["is_sync"], 1);
    EXPECT_EQ(m_fake.data()["sells"].size(), 1u);
}

// A post still running when "Sync All" is pressed: the checkout no longer
// waits for it (a delivery sale waits at most its limit), the list counts the
// sale as being sent (not "answer unknown"), and the sale reaches the back
// office once. The post is held, its answer in, until the test lets it end,
// and the checkout's wait runs on the test's clock.
TEST_F(CheckoutRunTest, SyncAllDuringARunningPostSendsNothingMore) {
    FakeClock clock(DateTime::fromLocal(2024, 3, 7, 12, 0, 0));
    FakeTimers timers(clock);
    for (const char* service : {"2", "1"}) {
        SCOPED_TRACE(service);
        m_fake.clearRequests();
        SaleSeams seams;
        EventGate answered;
        PressingPoster held(
            *seams.poster, []() -> QCoro::Task<void> { co_return; },
            [&answered]() -> QCoro::Task<void> { co_await answered; });
        seams.poster = &held;
        bool ended = false;
        QObject context;
        QCoro::connect(seams.checkout(checkout(service)), &context, [&ended] { ended = true; });
        ASSERT_TRUE(waitUntil([&] { return m_fake.requestsTo(kSellPath).size() == 1; }));
        timers.advance(Timers::durations().checkoutPostWaitMs);
        ASSERT_TRUE(waitUntil([&ended] { return ended; })) << "the till is free before the post ends";
        ASSERT_EQ(seams.routes().size(), 1u);
        if (std::string(service) == "1") {
            EXPECT_THAT(seams.allMessages(), HasSubstr("is stored and is still being sent"));
        }

        NonSyncPageState list;
        runTask(list._fetchSells());
        EXPECT_TRUE(list.unknownSells().empty());
        ASSERT_EQ(list.sells().size(), 1u);
        EXPECT_TRUE(list.isBeingSent(list.sells()[0]));
        runTask(list._syncAllOrders());
        ASSERT_FALSE(seams.messages().empty());
        EXPECT_EQ(seams.messages().back().text, "Sync All: 0 sent, 0 failed, 1 being sent now.");

        answered.open(1);
        ASSERT_TRUE(waitUntil(
            [&] { return runTask(SellController().getSells(std::nullopt, std::nullopt, 0)).empty(); }));
        EXPECT_EQ(m_fake.requestsTo(kSellPath).size(), 1u);
    }
}

// A delivery sale's checkout waits for its post on the scheduled timer: it
// ends when that wait is up, not before, while the post runs on.
TEST_F(CheckoutRunTest, PostWaitEndsWhenItsTimerIsUp) {
    FakeClock clock(DateTime::fromLocal(2024, 3, 7, 12, 0, 0));
    FakeTimers timers(clock);
    FakeReply slow = FakeReply::json(200, Json::parse(R"({"success":1,"id":700})"));
    slow.delayMs = 1500;
    m_fake.script("POST", kSellPath, slow);
    bool ended = false;
    QObject context;
    QCoro::connect(m_seams.checkout(checkout("1")), &context, [&ended] { ended = true; });
    ASSERT_TRUE(waitUntil([&] { return m_fake.requestsTo(kSellPath).size() == 1; }));

    timers.advance(Timers::durations().checkoutPostWaitMs - 1);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(m_seams.routes().empty());
    timers.advance(1);
    ASSERT_TRUE(waitUntil([&ended] { return ended; }));
    EXPECT_EQ(m_seams.routes().size(), 1u);
    EXPECT_THAT(m_seams.allMessages(), HasSubstr("is stored and is still being sent"));
}

// The run reads the settings and keeps its running posts where its ports
// say, not in the process's own.
TEST_F(CheckoutRunTest, SettingsAndRunningPostsComeThroughThePorts) {
    Settings own(supportDir() + "/own_settings.json");
    own.setBool(SettingsKeys::paidCustomer, true); // unset in the process's settings
    PostsInFlight posts;
    FakeReply slow = FakeReply::json(200, Json::parse(R"({"success":1,"id":700})"));
    slow.delayMs = 600;
    m_fake.script("POST", kSellPath, slow);
    SellController records;
    CheckoutRun run(CheckoutPorts{records, CheckoutCatalogue::stores(), m_seams, SalePoster::service(),
                                  StoreSyncMarks::shared(), m_seams, &own, &posts});
    runTask(run.run(checkout("2")));
    ASSERT_TRUE(waitUntil([&] { return m_fake.requestsTo(kSellPath).size() == 1; }));
    const SaleRef sale{1, storedSale()["invoice_no"].get<std::string>()};
    EXPECT_TRUE(posts.isPosting(sale));
    EXPECT_FALSE(PostsInFlight::shared().anyPosting());
    ASSERT_TRUE(waitUntil([&posts] { return !posts.anyPosting(); }));
    EXPECT_EQ(storedSale()["is_sync"], 1);
    ASSERT_EQ(m_seams.prints().size(), 1u);
    EXPECT_TRUE(m_seams.prints()[0].customer);
}

// Printers that refuse, reset, never read and hang: the sale completes as
// usual and one red message after the screen change names the invoice and
// each ticket, printer (a network one by its address and port) and reason,
// and stays until it is read.
TEST_F(CheckoutRunTest, EveryFailedTicketIsNamedInOneMessage) {
    FakeReceiptPrinter refusing(FakeReceiptPrinter::Mode::refuse), resetting(FakeReceiptPrinter::Mode::reset),
        neverReading(FakeReceiptPrinter::Mode::stall), hanging(FakeReceiptPrinter::Mode::hang);
    struct Row {
        const FakeReceiptPrinter& printer;
        const char* flags;
        const char* ip; // as typed
        std::string expected;
    };
    const auto at = [](const FakeReceiptPrinter& printer) {
        return "127.0.0.1:" + std::to_string(printer.port());
    };
    const std::vector<Row> rows = {
        {refusing, R"("kitchen":true)", " 127.0.0.1 ",
         "Kitchen ticket not printed on " + at(refusing) + ": Connection refused"},
        {resetting, R"("customer":true)", "127.0.0.1",
         "Receipt not printed on " + at(resetting) + ": Connection lost: "},
        {neverReading, R"("customer":true)", "127.0.0.1",
         "Receipt not printed on " + at(neverReading) + ": not taken by the printer"},
        {hanging, R"("customer":true)", "127.0.0.1",
         "Receipt not printed on " + at(hanging) + ": Error. Printer connection timeout"},
    };
    std::vector<std::string> saved;
    for (const Row& row : rows)
        saved.push_back(std::string(R"({"name":"IP Printer","ip":")") + row.ip + R"(","port":)" +
                        std::to_string(row.printer.port()) + R"(,"active":true,)" + row.flags + "}");
    Settings::instance().setStringList(SettingsKeys::savedPrinters, saved);
    Settings::instance().setDouble(SettingsKeys::printerConnectTimeoutSeconds, 0.3);
    Settings::instance().setBool(SettingsKeys::paidCustomer, true);
    FakeRawPrintLayer noInstalledPrinters; // the network records' fallback finds none
    FakeTicketLookups lookups;
    InvoicePrinting printing(lookups);
    SellController records;
    std::optional<size_t> messagesAtNavigation;
    m_seams.onNavigate = [&] { messagesAtNavigation = m_seams.messages().size(); };
    CheckoutRun run(CheckoutPorts{records, CheckoutCatalogue::stores(), printing, SalePoster::service(),
                                  StoreSyncMarks::shared(), m_seams});
    LogCapture log;

    QElapsedTimer took;
    took.start();
    runTask(run.run(checkout("1")));
    EXPECT_LT(took.elapsed(), 5000) << "each printer is given up within its limit";

    ASSERT_EQ(m_seams.messages().size(), 1u) << m_seams.allMessages();
    EXPECT_EQ(messagesAtNavigation.value_or(99), 0u) << "told after the screen change";
    const auto& message = m_seams.messages()[0];
    EXPECT_EQ(message.kind, MessageKind::error);
    EXPECT_GE(message.durationMs, 10000);
    const std::string invoiceNo = storedSale()["invoice_no"].get<std::string>();
    EXPECT_EQ(message.text.rfind("Invoice " + invoiceNo + ": ", 0), 0u) << message.text;
    for (const Row& row : rows)
        EXPECT_THAT(message.text, HasSubstr(row.expected));
    EXPECT_THAT(message.text, Not(HasSubstr("IP Printer")));
    // The console keeps its words.
    EXPECT_TRUE(log.contains("Failed to connect to network printer: Connection refused")) << log.all();
    EXPECT_TRUE(log.contains("Failed to connect to USB printer: IP Printer")) << log.all();
    EXPECT_TRUE(log.contains("Failed to send to network printer: not taken by the printer")) << log.all();
    EXPECT_EQ(neverReading.accepted(), 1u) << "a ticket not taken is not sent again";
    EXPECT_EQ(noInstalledPrinters.jobs().size(), 0u);
    EXPECT_EQ(storedSale()["is_sync"], 1);
    EXPECT_EQ(m_seams.routes().size(), 1u);
}

// A close during a checkout says what it waits for: the run counts as
// storing its sale, then as each kind of ticket goes out, to its end.
TEST_F(CheckoutRunTest, TellsTheCloseEachStepItIsAt) {
    Settings::instance().setStringList(
        SettingsKeys::savedPrinters,
        {R"({"name":"Kitchen","ip":"127.0.0.1","port":9100,"active":true,"kitchen":true})",
         R"({"name":"Counter","ip":"127.0.0.1","port":9101,"active":true,"customer":true})"});
    Settings::instance().setBool(SettingsKeys::paidCustomer, true);
    FakeTicketLookups lookups;
    const InvoicePrinting::Sender taken = [](Json, SavedPrinter, std::string, bool, std::string,
                                             std::shared_ptr<UnreachablePrinters>,
                                             DrawerPulse) -> QCoro::Task<TicketSendResult> {
        co_return TicketSendResult{true, {}, {}};
    };
    InvoicePrinting printing(lookups, taken);
    SellController records;
    CheckoutRun run(CheckoutPorts{records, CheckoutCatalogue::stores(), printing, SalePoster::service(),
                                  StoreSyncMarks::shared(), m_seams});
    PrintsInFlight& prints = PrintsInFlight::shared();
    std::vector<std::vector<PrintsInFlight::Step>> seen;
    QObject watching;
    QObject::connect(&prints, &PrintsInFlight::changed, &watching, [&] { seen.push_back(prints.steps()); });

    runTask(run.run(checkout("1")));

    using Step = PrintsInFlight::Step;
    EXPECT_EQ(seen, (std::vector<std::vector<Step>>{
                        {Step::storingSale}, {Step::kitchenTickets}, {Step::receipt}, {}}));
    EXPECT_EQ(m_seams.routes().size(), 1u);
}

// A sale whose tickets all printed keeps the bar's usual time.
TEST_F(CheckoutRunTest, AMessageWithoutAPrintFailureKeepsTheUsualTime) {
    FakeReply failed = FakeReply::json(500, Json{{"message", "down"}});
    m_fake.script("POST", kSellPath, failed);
    runTask(m_seams.checkout(checkout("1")));
    ASSERT_EQ(m_seams.messages().size(), 1u) << m_seams.allMessages();
    EXPECT_EQ(m_seams.messages()[0].durationMs, 0);
}
