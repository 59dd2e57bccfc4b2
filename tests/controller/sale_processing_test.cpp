/*
 * Runs whole checkouts through SaleProcessing::generatePayload and checks each place a sale leaves
 * a trace: the database, the receipt, the request to the back office, the cashier's messages and
 * the screen change. SaleSeams records prints, messages and routes, while the fake back office
 * records requests and can be scripted to refuse or delay them. A sale is stored first, because
 * its invoice number goes on the receipt and into the posted body. Type of service "1" posts
 * before the screen changes, other types afterwards. A sale the server does not accept stays
 * stored with is_sync 0.
 */
#include "controller/sale_processing.h"
#include "controller/sell_controller.h"

#include "fake_back_office_fixture.h"
#include "process_mssql.h"
#include "sale_fixture.h"

#include "database/mssql/mssql_connection.h"
#include "database/sqlite/sell_sqlite.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <QTest>

#include <gmock/gmock.h>

using ::testing::HasSubstr;

namespace {

constexpr const char* kSellPath = "/connector/api/sell";

// Variation ids are the product number plus 100, in text form: product 1 becomes "101". Checks on
// quantities and messages further down use these numbers.
Json cartLine(int product, double quantity, double price) {
    Json line;
    line["variationId"] = std::to_string(100 + product);
    line["quantity"] = quantity;
    line["price"] = price;
    return line;
}

// A paid cash sale of products 1 and 2 (2 under warranty).
Json checkout(const char* service = "2", const char* isFrom = "paid") {
    // The amounts agree with the cart below: 1 x 11 plus 2 x 12 is 35, and 50 received leaves 15
    // change. The amount received is text, as are the service id and variation ids, while the
    // other amounts are numbers.
    Json map = Json::parse(R"({"locationId":1,"descriptions":{},"paymentMethod":"Cash","amountReceived":"50",
        "change":15.0,"contact_id":1,"discount":0,"discountType":"fixed","finalTotal":35.0,
        "waiter_id":4,"table_id":2,"serviceCharge":5.0,"shipping_address":"Zone 1","shipping_details":"",
        "print_invoice":true})");
    map["selectedVariations"] = Json::array({cartLine(1, 1.0, 11.0), cartLine(2, 2.0, 12.0)});
    map["selectedServiceId"] = service;
    map["isFrom"] = isFrom;
    return map;
}

// Each test starts signed in, with three products in the local store. The seams and the log
// capture are members, so they record for the whole test.
class SaleProcessingTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        seedSaleCatalogue(3, {2});
    }

    // The one sale post the fake received.
    RecordedRequest onlyRequestTo(const std::string& path) const {
        // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
        // The empty request returned on failure avoids calling front() on an empty list.
        const auto requests = m_fake.requestsTo(path);
        EXPECT_EQ(requests.size(), 1u) << path;
        return requests.empty() ? RecordedRequest{} : requests.front();
    }

    // Gives a null Json when no such sale exists, which tests use to prove that nothing was
    // stored. The default id 1 is the first sale of a test's local store.
    Json storedSale(long long id = 1) {
        const Rows rows = runTask(SellSqlite().getSells(id));
        return rows.empty() ? Json() : rows.front();
    }
    // qWaitFor keeps the event loop running while it waits, so background posts can go on. It
    // gives up after 5000 ms and returns false, hence the ASSERT_TRUE around its calls.
    static bool waitUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

    SaleSeams m_seams;
    LogCapture m_log;
};

// Cash and card: the receipt gets what each part paid as received (else it
// reads "Credit Sale" with nothing received); the posted body stays as built.
TEST_F(SaleProcessingTest, CashAndCardPrintsAsPaidAndPostsTheBodyUnchanged) {
    Settings::instance().setBool(SettingsKeys::paidCustomer, true);
    Json map = checkout("1");
    map["paymentMethod"] = "Cash + Card";
    // The parts add up to the final total, 20 in cash and 15 by card making 35, so there is no
    // change.
    map["amountReceived"] = "20";
    map["cardAmountReceived"] = "15";
    map["change"] = 0.0;

    runTask(SaleProcessing::generatePayload(map));

    ASSERT_EQ(m_seams.prints().size(), 1u);
    EXPECT_EQ(m_seams.prints()[0].pulse, DrawerPulse::open);
    const Json& printed = m_seams.prints()[0].payload["sells"]["payments"];
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0]["amountReceived"], 20.0);
    EXPECT_EQ(printed[1]["amountReceived"], 15.0);
    // This differs from a sale paid in cash alone, where the posted body equals the printed one
    // and so keeps amountReceived.
    const Json posted = Json::parse(onlyRequestTo(kSellPath).body)["sells"]["payments"];
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_FALSE(posted[0].contains("amountReceived") || posted[1].contains("amountReceived"))
        << posted.dump();
}

// Type of service "1": stored, printed, posted and marked before the screen
// is replaced; the server gets exactly what was printed.
TEST_F(SaleProcessingTest, ShippingSaleIsStoredPrintedPostedMarkedThenNavigates) {
    Settings::instance().setBool(SettingsKeys::paidCustomer, true);
    size_t requestsAtNavigation = 0;
    // Counts the posts at the moment of the screen change. A count taken at the end of the run
    // could not tell which came first.
    m_seams.onNavigate = [&] { requestsAtNavigation = m_fake.requestsTo(kSellPath).size(); };

    runTask(SaleProcessing::generatePayload(checkout("1")));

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
    // Product 1 has no warranty and gets an empty text rather than a missing field.
    EXPECT_EQ(sale["products"][0]["warranty_duration"], "");
    EXPECT_EQ(sale["products"][1]["warranty_duration"], "6 Months");
    EXPECT_EQ(sale["products"][1]["quantity"], 2.0);
    // Compared as text, so field order and number form count too. It also shows the received "50"
    // turned into the number 50.0.
    EXPECT_EQ(sale["payments"].dump(),
              R"([{"account_id":5,"amount":35.0,"amountReceived":50.0,"method":"cash"}])");
    EXPECT_EQ(sale["res_waiter_id"], 4);
    EXPECT_FALSE(sale.contains("shipping_status"));

    const RecordedRequest post = onlyRequestTo(kSellPath);
    EXPECT_EQ(post.method, "POST");
    // Both sides are compared as serialised text, so a field added or changed between printing and
    // posting would show.
    EXPECT_EQ(post.body, print.payload.dump());
    EXPECT_EQ(requestsAtNavigation, 1u);
    ASSERT_EQ(m_seams.routes().size(), 1u);
    EXPECT_EQ(m_seams.routes()[0].name, RouteNames::homeScreen);
    EXPECT_TRUE(m_seams.routes()[0].arguments.is_null());

    EXPECT_EQ(stored["is_sync"], 1);
    // The online id is the server's own id for the sale. A later edit needs it to address the sale
    // there.
    EXPECT_TRUE(stored["online_sale_id"].is_number_integer());
    EXPECT_EQ(stored["products"].size(), 2u);
    EXPECT_EQ(stored["payments"].size(), 1u);
    EXPECT_TRUE(m_seams.messages().empty()) << m_seams.allMessages();
    EXPECT_TRUE(m_log.contains("✅ Sell posted successfully! Response: "));
}

// Other types post in the background after the screen was replaced; nobody
// holds the run or its checkout once it is started.
TEST_F(SaleProcessingTest, OtherTypesPostAfterTheScreenChangeAndOwnTheirData) {
    FakeReply slow = FakeReply::json(200, Json::parse(R"({"success":1,"id":512})"));
    // The delay keeps the answer outstanding while the screen changes, so the sale can be seen
    // unsynchronised at that moment.
    slow.delayMs = 150;
    m_fake.script("POST", kSellPath, slow);
    // Starts as true so that the check below fails if the callback never ran or ran too late.
    bool syncedAtNavigation = true;
    m_seams.onNavigate = [&] { syncedAtNavigation = storedSale()["is_sync"] == 1; };

    {
        // Both the checkout and the returned task go out of scope at the closing brace, while the
        // post is still to come. A run that kept a reference to either would read destroyed data.
        Json map = checkout("2");
        auto started = SellController::generatePayload(std::move(map));
    }
    ASSERT_TRUE(waitUntil([&] { return m_seams.routes().size() == 1; }));
    EXPECT_FALSE(syncedAtNavigation);
    // The screen change says nothing about the post, so the stored mark is awaited separately
    // before the request is examined.
    ASSERT_TRUE(waitUntil([&] { return storedSale()["is_sync"] == 1; }));
    EXPECT_EQ(storedSale()["online_sale_id"], 512);
    const Json sale = onlyRequestTo(kSellPath).json()["sells"];
    // The checkout's serviceCharge of 5.0 arrives as the packing charge. Its waiter 4 is not sent
    // for this type of service, whereas type "1" passes it on.
    EXPECT_EQ(sale["packing_charge"], 5.0);
    EXPECT_EQ(sale["res_waiter_id"], "0");
}

TEST_F(SaleProcessingTest, PrintsPlacedOrdersAlwaysAndPaidSalesWhenAsked) {
    Settings::instance().setBool(SettingsKeys::placeOrderCustomer, true);
    Settings::instance().setBool(SettingsKeys::paidCustomer, false);
    // printInvoice is a Json because null, meaning no answer, has to be told apart from false.
    struct Case {
        const char* isFrom;
        Json printInvoice;
        int prints;
        bool customer;
    };
    // A placed order prints even with null, a paid sale needs true, and a quotation does not print
    // even with true. The customer flag follows the setting for its kind of sale: true for placed
    // orders and false for paid ones, as set above.
    const std::vector<Case> cases = {{"place orders", nullptr, 1, true},
                                     {"paid", true, 1, false},
                                     {"paid", false, 0, false},
                                     {"paid", nullptr, 0, false},
                                     {"quotation", true, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.isFrom) + " " + c.printInvoice.dump());
        // A fresh recorder for each case makes the counts start at zero. It hides nothing from the
        // checks, as they read this one and not m_seams.
        SaleSeams seams;
        Json map = checkout("1", c.isFrom);
        map["print_invoice"] = c.printInvoice;
        runTask(SaleProcessing::generatePayload(map));
        ASSERT_EQ(static_cast<int>(seams.prints().size()), c.prints);
        if (c.prints) {
            EXPECT_EQ(seams.prints()[0].customer, c.customer);
        }
        // The screen changes once in each case, whether or not something was printed.
        EXPECT_EQ(seams.routes().size(), 1u);
    }
}

// A placed order, then the same order edited and paid: the edit prints only
// what changed and replaces the sale on the server by its online id.
TEST_F(SaleProcessingTest, PlacedOrderThenEditReplacesTheSaleOnTheServer) {
    runTask(SaleProcessing::generatePayload(checkout("1", "place orders")));
    const Json placed = onlyRequestTo(kSellPath).json()["sells"];
    EXPECT_EQ(placed["shipping_status"], "ordered");
    EXPECT_EQ(placed["is_suspend"], 1);
    // Read before the edit, because the id, online id and invoice number of the first version are
    // needed to prove that the edit kept them.
    const Json first = storedSale();
    const long long onlineId = first["online_sale_id"].get<long long>();

    Json edit = checkout("1", "paid");
    // The sellId is what turns a checkout into an edit. It is text here and a number in the next
    // test, and both are accepted.
    edit["sellId"] = std::to_string(first["id"].get<long long>());
    // Product 1 goes from 1 to 3 and product 2 is dropped, so the edit covers a changed line and a
    // removed one.
    edit["selectedVariations"] = Json::array({cartLine(1, 3.0, 11.0)});
    runTask(SaleProcessing::generatePayload(edit));

    ASSERT_EQ(m_seams.prints().size(), 2u);
    const auto& print = m_seams.prints()[1];
    EXPECT_TRUE(print.modified);
    // These are the quantities before the edit, keyed by variation id. The dropped 102 is still
    // listed, so the receipt can show what was taken off.
    EXPECT_EQ(print.previousQuantities, Json::parse(R"({"101":1.0,"102":2.0})"));
    const Json sale = print.payload["sells"];
    EXPECT_FALSE(sale.contains("shipping_status"));
    EXPECT_EQ(sale["is_suspend"], 0);
    EXPECT_EQ(sale["invoice_no"], first["invoice_no"]);

    // The online id is part of the path, so this request is counted apart from the first post to
    // kSellPath.
    const auto replaced = m_fake.requestsTo(std::string(kSellPath) + "/" + std::to_string(onlineId));
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0].method, "PUT");
    EXPECT_EQ(replaced[0].body, print.payload.dump());
    const Json stored = storedSale();
    EXPECT_EQ(stored["is_sync"], 1);
    EXPECT_EQ(stored["products"].size(), 1u);
}

TEST_F(SaleProcessingTest, EditOfASaleTheServerNeverTookIsCreatedThere) {
    // With the refusal the sale gets no online id, and that missing id, not the sellId, decides
    // between POST and PUT for the edit.
    m_fake.script("POST", kSellPath, FakeReply::json(500, Json::object()));
    runTask(SaleProcessing::generatePayload(checkout("1", "place orders")));
    EXPECT_EQ(storedSale()["is_sync"], 0);
    EXPECT_TRUE(storedSale()["online_sale_id"].is_null());

    // Without the script the fake answers by itself again and can accept the edit.
    m_fake.clearScripts();
    Json edit = checkout("1", "paid");
    edit["sellId"] = 1;
    runTask(SaleProcessing::generatePayload(edit));

    EXPECT_EQ(m_fake.requestsTo(kSellPath).size(), 2u);
    EXPECT_EQ(m_fake.requestsTo(kSellPath).back().method, "POST");
    EXPECT_EQ(storedSale()["is_sync"], 1);
    EXPECT_TRUE(storedSale()["online_sale_id"].is_number_integer());
}

// A refusal, or a success without an integer id, leaves the sale stored and
// unsynchronised; the cashier is told and the next sale can start.
TEST_F(SaleProcessingTest, UnacceptedPostsLeaveTheSaleUnsynchronised) {
    // Success has to be the number 1 and the id an integer. The text "77" is refused, and so is
    // the 201 answer with a boolean success, although its id is an integer.
    const std::vector<FakeReply> replies = {
        FakeReply::json(422, Json::parse(R"({"error":"invalid"})")),
        FakeReply::json(200, Json::parse(R"({"success":0,"msg":"no"})")),
        FakeReply::json(201, Json::parse(R"({"success":true,"id":5})")),
        FakeReply::json(200, Json::parse(R"({"success":1,"id":"77"})")),
        FakeReply::text(200, "<html>"),
    };
    long long sellId = 0;
    for (const FakeReply& reply : replies) {
        SCOPED_TRACE(reply.body);
        // Each round stores one more sale even though its post fails, so the local ids run from 1
        // to 5 in step with the replies.
        ++sellId;
        SaleSeams seams;
        m_fake.script("POST", kSellPath, reply);
        runTask(SaleProcessing::generatePayload(checkout("1")));
        const Json stored = storedSale(sellId);
        EXPECT_EQ(stored["is_sync"], 0);
        EXPECT_TRUE(stored["online_sale_id"].is_null());
        EXPECT_THAT(seams.allMessages(), HasSubstr("stays among the unsynchronised sales"));
        EXPECT_EQ(seams.routes().size(), 1u);
    }
}

TEST_F(SaleProcessingTest, PrinterFaultIsReportedAndTheSaleGoesOn) {
    m_seams.printerError = "paper out";
    runTask(SaleProcessing::generatePayload(checkout("1")));

    // The attempt is recorded although it failed, so this counts tries and not finished receipts.
    EXPECT_EQ(m_seams.prints().size(), 1u);
    EXPECT_THAT(m_seams.allMessages(), HasSubstr("could not be printed (paper out)"));
    EXPECT_TRUE(m_log.contains("❌ Printing failed for invoice "));
    EXPECT_EQ(m_fake.requestsTo(kSellPath).size(), 1u);
    EXPECT_EQ(storedSale()["is_sync"], 1);
    EXPECT_EQ(m_seams.routes().size(), 1u);
}

TEST_F(SaleProcessingTest, LinesThatCannotBeFoundAreLeftOutAndNamed) {
    Json map = checkout("2");
    // The two extra lines fail at different steps: variation 140 does not exist, whereas 103 is
    // found but its product 3 is inactive. The log names the product in the second case, while the
    // cashier's message names the variation in both.
    map["selectedVariations"].push_back(cartLine(40, 1.0, 9.0)); // no such variation
    execSql("UPDATE products SET is_inactive = 1 WHERE id = 3");
    map["selectedVariations"].push_back(cartLine(3, 1.0, 13.0)); // product not on sale

    runTask(SaleProcessing::generatePayload(map));

    EXPECT_EQ(m_seams.prints()[0].payload["sells"]["products"].size(), 2u);
    EXPECT_TRUE(m_log.contains("No variation found for variationId: 140"));
    EXPECT_TRUE(m_log.contains("No product found for ID: 3"));
    EXPECT_THAT(m_seams.allMessages(), HasSubstr("variation 140"));
    EXPECT_THAT(m_seams.allMessages(), HasSubstr("variation 103"));
    EXPECT_EQ(storedSale()["products"].size(), 2u);
}

TEST_F(SaleProcessingTest, WithoutAnInvoiceNumberNothingHappensButTheCashierIsTold) {
    // Storing a sale writes its payments too, so the missing table makes the whole insert fail and
    // no invoice number comes back.
    execSql("DROP TABLE payments");

    runTask(SaleProcessing::generatePayload(checkout("1")));

    EXPECT_TRUE(m_log.contains("❌ Failed to insert Sell, invoice number not updated."));
    EXPECT_THAT(m_seams.allMessages(), HasSubstr("The sale was not saved"));
    EXPECT_TRUE(m_seams.prints().empty());
    EXPECT_TRUE(m_fake.requests().empty());
    EXPECT_TRUE(m_seams.routes().empty());
    // The sale's header is gone as well, so the failed payment undid what was written before it.
    EXPECT_TRUE(storedSale().is_null());
}

TEST_F(SaleProcessingTest, BrokenCheckoutStopsTheRunAndTellsTheCashier) {
    Json map = checkout("2");
    // The payment method is needed to build the sale, which happens before storing. The run
    // therefore ends with no row and no screen change.
    map.erase("paymentMethod");
    runTask(SaleProcessing::generatePayload(map));

    EXPECT_THAT(m_seams.allMessages(), HasSubstr("The sale could not be completed"));
    EXPECT_TRUE(m_log.contains("❌ Sale processing stopped: "));
    EXPECT_TRUE(storedSale().is_null());
    EXPECT_TRUE(m_seams.routes().empty());
}

// With "SQL Server" chosen, the sale is stored, found again for its edit and
// marked synchronised in the SQL Server store; the next sale, with the local
// store chosen again, goes there.
TEST_F(SaleProcessingTest, SqlServerChoiceKeepsTheWholeRoadInTheSqlServerStore) {
    ProcessMSSQL server(supportDir() + "/sale_processing_server.db");
    Settings::instance().setString(SettingsKeys::selectedServer, "SQL Server");
    storeCredentials(); // the back office is reached with the chosen store's credentials
    // SetUp filled the local store only. Cart lines are looked up in the chosen store, so it needs
    // the same catalogue.
    seedSaleCatalogue(MSSQLConnection::instance(), 3, {2});
    runTask(SaleProcessing::generatePayload(checkout("1", "place orders")));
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
    runTask(SaleProcessing::generatePayload(edit));
    const std::string replacedPath = std::string(kSellPath) + "/" + placed[0]["online_sale_id"].dump();
    ASSERT_EQ(m_fake.requestsTo(replacedPath).size(), 1u) << "the edit replaced the sale by its online id";
    EXPECT_EQ(m_fake.requestsTo(replacedPath)[0].method, "PUT");
    // The edit was synchronised again, and paying it took the order out of suspension.
    EXPECT_EQ(server.sql("SELECT is_sync, is_suspend FROM sells").at(0),
              (Json{{"is_sync", 1}, {"is_suspend", 0}}));

    Settings::instance().setString(SettingsKeys::selectedServer, "SQLite");
    runTask(SaleProcessing::generatePayload(checkout("1")));
    // The same number as on the other store, because each store counts its own invoices.
    EXPECT_EQ(storedSale()["invoice_no"], "W00001");
    EXPECT_EQ(storedSale()["is_sync"], 1);
    EXPECT_EQ(server.sql("SELECT COUNT(*) AS n FROM sells").at(0)["n"], 1);
}

} // namespace
