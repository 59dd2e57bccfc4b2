/*
 * Tests SellController against two stores, the local SQLite one and SQL Server, and against the
 * fake back office. The selectedServer setting is read at each call, so switching it in the middle
 * of a test sends the next operation to the other store. Sales go in through insertSell and are
 * linked to the server by updateSellSyncStatus, which records an online id. That id then decides
 * whether deletions and shipping changes can reach the server. An update makes a sale
 * unsynchronised again.
 */
#include "controller/sell_controller.h"
#include "fake_back_office_fixture.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "process_mssql.h"

namespace {
// The product id is the variation id without its last digit, so 11 and 21 belong to products 1 and
// 2. Tests can tell lines apart by variation id alone.
ProductSellModel line(long long variationId, double quantity) {
    ProductSellModel l;
    l.productId = variationId / 10;
    l.productType = "single";
    l.productUnitId = 1;
    l.quantity = quantity;
    l.subUnitId = 1;
    l.unitPrice = 3;
    l.unitPriceIncTax = 3;
    l.variationId = variationId;
    l.discountType = "fixed";
    l.lineDiscountType = "fixed";
    return l;
}

// The total stays at 9 whatever the lines are. It fits two lines of 2 and 1 at a price of 3, and
// the other tests do not depend on it.
SellModel sale(std::vector<ProductSellModel> lines, std::vector<PaymentModel> payments) {
    SellModel s;
    s.contactId = 1;
    s.discountType = "fixed";
    s.finalTotal = 9;
    s.locationId = 1;
    s.status = "final";
    s.typesOfServiceId = 2;
    s.products = std::move(lines);
    s.payments = std::move(payments);
    return s;
}

PaymentModel cash(double amount) {
    return PaymentModel{1, amount, "cash", std::nullopt, std::nullopt};
}
} // namespace

class SellControllerTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
    }
    // Works only while exactly one sale is listed. Soft-deleted sales do not count, so it can be
    // used again after a deletion. It returns 0 after a reported failure, to avoid reading an
    // empty list.
    long long onlyStoredSaleId() {
        const auto sells = runTask(m_controller.getSells());
        EXPECT_EQ(sells.size(), 1u);
        return sells.empty() ? 0 : sells[0].id.value_or(0);
    }
    // Changes the setting only. It opens no connection, which lets a test choose SQL Server while
    // nothing is connected.
    void useSqlServer(bool on) {
        Settings::instance().setString(SettingsKeys::selectedServer, on ? "SQL Server" : "SQLite");
    }

    SellController m_controller;
};

TEST_F(SellControllerTest, NewSaleIsStoredWholeOrNotAtAll) {
    LogCapture log;
    const auto invoice = runTask(m_controller.insertSell(sale({line(11, 2.0), line(21, 1.0)}, {cash(9)})));
    EXPECT_EQ(invoice, "W00001");
    auto sells = runTask(m_controller.getSells());
    ASSERT_EQ(sells.size(), 1u);
    EXPECT_EQ(sells[0].products.size(), 2u);
    EXPECT_EQ(sells[0].payments.size(), 1u);
    EXPECT_TRUE(log.contains("✅ Sell stored successfully with ID: " + std::to_string(*sells[0].id) +
                             " and Invoice Number: W00001"));

    const auto order = runTask(m_controller.insertSell(sale({line(11, 1.0)}, {})));
    EXPECT_EQ(order, "W00002") << "a placed order has no payments";

    // A line the database refuses leaves no header, line or payment behind.
    execSql("CREATE TRIGGER refuse_line BEFORE INSERT ON product_sell WHEN NEW.variation_id = 999 "
            "BEGIN SELECT RAISE(ABORT, 'line refused'); END");
    EXPECT_EQ(runTask(m_controller.insertSell(sale({line(11, 1.0), line(999, 1.0)}, {cash(9)}))),
              std::nullopt);
    EXPECT_EQ(runTask(m_controller.getSells()).size(), 2u);
}

TEST_F(SellControllerTest, StoreIsChosenAtEveryCall) {
    useSqlServer(true);
    LogCapture log;
    // No ProcessMSSQL exists in this test, so the chosen store has no connection. The sale is not
    // passed on to the local store instead.
    EXPECT_EQ(runTask(m_controller.insertSell(sale({line(11, 1.0)}, {cash(3)}))), std::nullopt)
        << "the SQL Server store without a connection stores nothing";
    EXPECT_TRUE(runTask(m_controller.getSells()).empty());
    EXPECT_TRUE(log.contains("❌ Not connected to the database."));
    useSqlServer(false);
    // Still the first number: the attempt on the other store used up none here.
    EXPECT_EQ(runTask(m_controller.insertSell(sale({line(11, 1.0)}, {cash(3)}))), "W00001");
    EXPECT_EQ(runTask(m_controller.getSells()).size(), 1u);
    useSqlServer(true);
    EXPECT_TRUE(runTask(m_controller.getSells()).empty()) << "the local sale is not in the other store";
}

TEST_F(SellControllerTest, DeleteDependsOnWhetherTheSaleReachedTheServer) {
    runTask(m_controller.insertSell(sale({line(11, 1.0)}, {cash(3)})));
    const long long neverSynced = onlyStoredSaleId();
    // The status is "error" although the local deletion worked, so a caller must read the message
    // to know what was done.
    EXPECT_EQ(
        runTask(m_controller.deleteSell(neverSynced)),
        (Json{{"status", "error"},
              {"message", "Error deleting sell: this sale was never synchronised with the server; it was "
                          "deleted on this terminal only"}}));
    EXPECT_TRUE(m_fake.requests().empty());
    EXPECT_TRUE(runTask(m_controller.getSells()).empty()) << "soft-deleted locally all the same";

    // Post it as the sale processing does, then delete it.
    runTask(m_controller.insertSell(sale({line(11, 1.0)}, {cash(3)})));
    const long long synced = onlyStoredSaleId();
    // The invoice number is W00002 because the soft-deleted first sale keeps W00001. The fake
    // answers with the online id that the next call stores with the local sale.
    const Json posted = runTask(SellService().createSellAPI(Json{{"sells", {{"invoice_no", "W00002"}}}}));
    const long long onlineId = posted["id"];
    runTask(SellSqlite().updateSellSyncStatus("W00002", onlineId));
    // The controller takes the local id and looks up the online one for the DELETE request, as the
    // target checked below shows.
    const Json deleted = runTask(m_controller.deleteSell(synced));
    EXPECT_EQ(deleted["status"], "success");
    EXPECT_EQ(deleted["message"], "Sell soft deleted locally and deleted online");
    EXPECT_EQ(deleted["result"]["status"], "success");
    EXPECT_EQ(deleted["resultApi"], (Json{{"status", "success"}, {"message", "Sell deleted successfully"}}));
    EXPECT_EQ(m_fake.requests().back().method, "DELETE");
    EXPECT_EQ(m_fake.requests().back().target, "/connector/api/sell/" + std::to_string(onlineId));

    // Deleting it again: the server no longer knows it (404).
    const Json again = runTask(m_controller.deleteSell(synced));
    EXPECT_EQ(again["status"], "error");
    EXPECT_EQ(again["message"], "Failed to delete sell online, but soft deleted locally");
    EXPECT_EQ(again["resultApi"]["message"], "Failed to delete sell");
}

TEST_F(SellControllerTest, UpdateWithoutPaymentsKeepsTheStoredOnes) {
    runTask(m_controller.insertSell(sale({line(11, 2.0), line(21, 1.0)}, {cash(9)})));
    const long long id = onlyStoredSaleId();
    // Marks the sale as synchronised first. Otherwise the last query of this sale, which asks for
    // unsynchronised ones, would prove nothing.
    runTask(SellSqlite().updateSellSyncStatus("W00001", 500));
    const auto updated = runTask(m_controller.updateSell(id, sale({line(21, 3.0), line(31, 1.0)}, {})));
    ASSERT_TRUE(updated);
    EXPECT_EQ((*updated)["invoice_no"], "W00001");
    EXPECT_EQ((*updated)["existingVariation"], (Json{{"11", 2.0}, {"21", 1.0}}));
    const SellModel stored = runTask(m_controller.getSells(id))[0];
    ASSERT_EQ(stored.products.size(), 2u);
    EXPECT_EQ(stored.products[0].variationId, 21);
    EXPECT_EQ(stored.products[0].quantity, 3.0);
    ASSERT_EQ(stored.payments.size(), 1u) << "payments stay when the record has none";
    EXPECT_EQ(runTask(m_controller.getSells(std::nullopt, std::nullopt, 0)).size(), 1u)
        << "unsynchronised again";

    // An unknown id gives an empty result instead of creating a sale.
    EXPECT_EQ(runTask(m_controller.updateSell(id + 100, sale({line(11, 1.0)}, {}))), std::nullopt);
}

TEST_F(SellControllerTest, ShippingStatusGoesToTheServerFirstUnlessSkipped) {
    runTask(m_controller.insertSell(sale({line(11, 1.0)}, {cash(3)})));
    // Shipping changes find the sale by its online id, passed as text, so the stored sale has to
    // carry 77 first.
    runTask(SellSqlite().updateSellSyncStatus("W00001", 77));
    const std::string path = "/public/connector/api/update-shipping-status";
    LogCapture log;

    // The answer has status 200 and success 0. The body decides, and the local status must stay
    // "final".
    m_fake.script("POST", path, FakeReply::json(200, {{"success", 0}, {"msg", "no"}}));
    EXPECT_FALSE(
        runTask(m_controller.updateSellShippingStatusController(false, std::nullopt, "77", "shipped")));
    EXPECT_TRUE(log.contains("\u26A0\uFE0F Online update failed, aborting local update."));
    EXPECT_EQ(runTask(m_controller.getSells())[0].status, "final") << "no local change";

    m_fake.script("POST", path, FakeReply::json(200, {{"success", 1}}));
    EXPECT_TRUE(runTask(m_controller.updateSellShippingStatusController(false, 5, "77", "shipped")));
    EXPECT_EQ(runTask(m_controller.getSells())[0].status, "shipped");

    // Drops the requests of the two calls above, so the empty list below speaks for the next call
    // alone.
    m_fake.clearRequests();
    // With true as the first argument the server step is skipped and the local status changes
    // directly.
    EXPECT_TRUE(
        runTask(m_controller.updateSellShippingStatusController(true, std::nullopt, "77", "delivered")));
    EXPECT_TRUE(m_fake.requests().empty()) << "a change that came from the server is not sent back";
    EXPECT_EQ(runTask(m_controller.getSells())[0].status, "delivered");

    // Without the token the server step fails before anything is sent. The error is logged and
    // turned into false, so the caller sees no exception.
    Settings::instance().remove(SettingsKeys::token);
    EXPECT_FALSE(runTask(m_controller.updateSellShippingStatusController(false, std::nullopt, "77", "x")));
    EXPECT_TRUE(
        log.contains("❌ Error updating Sell Shipping Status Controller: Exception: Missing API credentials"));
}

TEST_F(SellControllerTest, PreparingStatusIsNotKeptLocally) {
    EXPECT_TRUE(runTask(m_controller.updatePreparingStatus(1, "ready")));
}

// The SQL Server store connected: every operation follows the choice made at
// that very call, and the two stores never see each other's sales.
TEST_F(SellControllerTest, AnUnconnectedSqlServerListsNoSalesWithOnlyTheStoresLine) {
    // The false leaves the store unconnected, in contrast to the next test, which uses the
    // default.
    ProcessMSSQL server(supportDir() + "/sell_controller_server.db", false);
    useSqlServer(true);
    LogCapture log;
    EXPECT_TRUE(runTask(m_controller.getSells()).empty());
    // The store already logs the missing connection. The controller takes this as an empty list
    // and adds no error line of its own.
    EXPECT_FALSE(log.contains("Error fetching sells")) << log.all();
}

TEST_F(SellControllerTest, SqlServerStoreServesEveryOperationWhileChosen) {
    ProcessMSSQL server(supportDir() + "/sell_controller_server.db");
    useSqlServer(true);
    storeCredentials(); // the back office is reached with the chosen store's credentials
    // A payment of 0 is stored like any other, and the card payment later replaces it.
    EXPECT_EQ(runTask(m_controller.insertSell(sale({line(11, 2.0), line(21, 1.0)}, {cash(0)}))), "W00001");
    useSqlServer(false);
    EXPECT_TRUE(runTask(m_controller.getSells()).empty());
    EXPECT_EQ(runTask(m_controller.insertSell(sale({line(11, 1.0)}, {cash(3)}))), "W00001")
        << "numbered locally";
    useSqlServer(true);
    // The store goes on from its own last number, unaffected by the local sale made in between.
    EXPECT_EQ(runTask(m_controller.insertSell(sale({line(11, 1.0)}, {}))), "W00002");
    const auto onServer = runTask(m_controller.getSells(std::nullopt, std::nullopt, 0));
    ASSERT_EQ(onServer.size(), 2u);
    // Sales are listed newest first, so index 1 is the first sale, W00001. Index 0 is W00002,
    // which is never given an online id and serves for the last deletion.
    const long long id = *onServer[1].id;
    EXPECT_EQ(onServer[1].invoiceNo, "W00001");
    EXPECT_EQ(onServer[1].products.size(), 2u);
    EXPECT_EQ(onServer[1].payments.size(), 1u);

    // Edited and paid by card: lines reconciled, "cash 0" replaced, unsynchronised again.
    runTask(SellMSSQL(MSSQLConnection::instance()).updateSellSyncStatus("W00001", 500));
    // A record that has payments replaces the stored ones, whereas an empty list leaves them
    // alone.
    const PaymentModel card{2, 9.0, "card", std::nullopt, std::nullopt};
    const auto updated = runTask(m_controller.updateSell(id, sale({line(21, 3.0), line(31, 1.0)}, {card})));
    ASSERT_TRUE(updated);
    EXPECT_EQ((*updated)["invoice_no"], "W00001");
    EXPECT_EQ((*updated)["existingVariation"], (Json{{"11", 2.0}, {"21", 1.0}}));
    const SellModel edited = runTask(m_controller.getSells(id))[0];
    ASSERT_EQ(edited.products.size(), 2u);
    EXPECT_EQ(edited.products[0].variationId, 21);
    EXPECT_EQ(edited.products[0].quantity, 3.0);
    ASSERT_EQ(edited.payments.size(), 1u);
    EXPECT_EQ(edited.payments[0].method, "card");
    // Read straight from the table, as the update has to reset the mark set with online id 500.
    EXPECT_EQ(server.sql("SELECT is_sync FROM sells WHERE id = ?", {id}).at(0)["is_sync"], 0);
    EXPECT_EQ(runTask(m_controller.updateSell(id + 100, sale({line(11, 1.0)}, {}))), std::nullopt)
        << "no lines are written for a sale that is not there";
    // Looks for lines under the unknown id, because an empty result alone would not rule out rows
    // written without a sale.
    EXPECT_EQ(server.sql("SELECT COUNT(*) AS n FROM product_sell WHERE sell_id = ?", {id + 100}).at(0)["n"],
              0);

    // Kitchen state and shipping status from the push handler (no server call).
    const long long lineId = server.sql("SELECT id FROM product_sell WHERE sell_id = ? ORDER BY id", {id})
                                 .at(0)["id"]
                                 .get<long long>();
    EXPECT_TRUE(runTask(m_controller.updatePreparingStatus(lineId, "complete")));
    EXPECT_EQ(server.sql("SELECT preparing_status FROM product_sell WHERE id = ?", {lineId})
                  .at(0)["preparing_status"],
              "complete");
    // Gives the sale an online id again, as the shipping change looks it up by 77.
    runTask(SellMSSQL(MSSQLConnection::instance()).updateSellSyncStatus("W00001", 77));
    EXPECT_TRUE(
        runTask(m_controller.updateSellShippingStatusController(true, std::nullopt, "77", "delivered")));
    EXPECT_EQ(runTask(m_controller.getSells(id))[0].status, "delivered");
    useSqlServer(false);
    EXPECT_FALSE(runTask(m_controller.updateSellShippingStatusController(true, std::nullopt, "77", "x")))
        << "the local store has no sale 77";
    // Returns true with the local store chosen although nothing is written, so the row on SQL
    // Server has to be read to see that it still says "complete".
    EXPECT_TRUE(runTask(m_controller.updatePreparingStatus(lineId, "ready")));
    EXPECT_EQ(server.sql("SELECT preparing_status FROM product_sell WHERE id = ?", {lineId})
                  .at(0)["preparing_status"],
              "complete")
        << "the local choice writes no kitchen state";

    // Delete: soft-deleted on SQL Server, then on the back office by its online id.
    useSqlServer(true);
    // The ids 500 and 77 were made up for the steps above and the fake never issued them. A real
    // post is needed so that the DELETE finds a sale on the server.
    const Json posted = runTask(SellService().createSellAPI(Json{{"sells", {{"invoice_no", "W00001"}}}}));
    runTask(
        SellMSSQL(MSSQLConnection::instance()).updateSellSyncStatus("W00001", posted["id"].get<long long>()));
    const Json deleted = runTask(m_controller.deleteSell(id));
    EXPECT_EQ(deleted["message"], "Sell soft deleted locally and deleted online");
    EXPECT_EQ(m_fake.requests().back().target, "/connector/api/sell/" + posted["id"].dump());
    // Only W00002 is left on SQL Server, and the next call deletes it without an online id.
    EXPECT_EQ(runTask(m_controller.getSells()).size(), 1u);
    EXPECT_EQ(runTask(m_controller.deleteSell(*onServer[0].id))["message"],
              "Error deleting sell: this sale was never synchronised with the server; it was deleted "
              "on this terminal only");
    EXPECT_TRUE(runTask(m_controller.getSells()).empty());
    useSqlServer(false);
    EXPECT_EQ(runTask(m_controller.getSells()).size(), 1u) << "the local sale is untouched";
}
