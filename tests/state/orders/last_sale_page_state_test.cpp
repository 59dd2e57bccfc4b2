/*
 * Tests the list of finished, synchronised sales and what can be done with one: search, reprint,
 * delete, settle and edit. Orders are stored with or without an online id, a LastSalePageState
 * loads them, and its rows are compared or handed back to its actions. m_seams takes the place of
 * printer and navigation, so tickets and routes are read from it afterwards. The last fixture
 * repeats a small load against both kinds of store.
 */
#include "state/orders/last_sale_page_state.h"

#include "api/sell_service.h"
#include "controller/sell_controller.h"
#include "fake_back_office_fixture.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "sale_fixture.h"
#include "store_choice_fixture.h"
#include "stored_orders.h"

#include <QTest>

namespace {

// ASSERT_TRUE returns from the function it stands in, which therefore has to be void. After a
// timeout the test is marked as failed, but the caller carries on with its next line.
template <typename Done> void waitUntil(Done done) {
    ASSERT_TRUE(QTest::qWaitFor(done, 10000));
}

// Goes in through open() as a page would. The load runs on the event loop, so rows may be read
// only after isLoading has fallen.
void loaded(LastSalePageState& state) {
    state.open();
    waitUntil([&] { return !state.isLoading(); });
}

std::vector<std::string> invoices(const std::vector<SellModel>& sells) {
    std::vector<std::string> out;
    for (const SellModel& sell : sells)
        out.push_back(sell.invoiceNo);
    return out;
}

class LastSalePageStateTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        Clock::setInstance(&m_clock);
        // Provides products 1 and 2, whose variations 101 and 102 the order lines below refer to.
        seedSaleCatalogue(2, {});
    }
    FakeClock m_clock{DateTime::fromLocal(2026, 5, 1, 12, 0, 0)};
    SaleSeams m_seams;
};

} // namespace

// 200 synchronised sales: ten rows, a search over all of them, and a new
// load that shows all again whatever the search text.
TEST_F(LastSalePageStateTest, TenRowsAndASearchOverEveryLoadedSale) {
    {
        LastSalePageState empty;
        loaded(empty);
        EXPECT_TRUE(empty.loadedSales().empty());
        EXPECT_TRUE(empty.rows().empty());
    }
    storeOrder(orderSale(1, {orderLine(1, 101, 1, 11)}, 0));       // W00001, never synchronised
    storeOrder(orderSale(1, {orderLine(1, 101, 1, 11)}, 1), 9000); // W00002, held
    // Numbers follow the order of storing, so round n gets invoice n and online id 9000 + n:
    // W00003 with 9003 up to W00202 with 9202, 200 sales in all.
    for (int n = 3; n <= 202; ++n)
        storeOrder(orderSale(4, {orderLine(1, 101, 1, 11)}, 0), 9000 + n);

    LastSalePageState state({}, nullptr, &m_seams);
    loaded(state);
    ASSERT_EQ(state.loadedSales().size(), 200u);
    EXPECT_EQ(invoices(state.rows()),
              (std::vector<std::string>{"W00202", "W00201", "W00200", "W00199", "W00198", "W00197", "W00196",
                                        "W00195", "W00194", "W00193"}));

    state._filterOrders("w0001");
    // The search ignores case and matches part of the number. W00001 would not match even if it
    // were loaded, as it has four zeros before its 1.
    EXPECT_EQ(state.shownSales().size(), 10u) << "W00010 to W00019";
    EXPECT_EQ(state.rows().front().invoiceNo, "W00019");
    state._filterOrders("0000");
    EXPECT_EQ(invoices(state.shownSales()), (std::vector<std::string>{"W00009", "W00008", "W00007", "W00006",
                                                                      "W00005", "W00004", "W00003"}))
        << "W00001 and W00002 are not loaded";
    state._filterOrders("nothing");
    EXPECT_TRUE(state.rows().empty());

    runTask(state._fetchSells());
    EXPECT_EQ(state.rows().size(), 10u) << "a new load shows every sale";
}

TEST_F(LastSalePageStateTest, BadgesAndBillModify) {
    using Colour = LastSalePageState::StatusColour;
    // The match is exact, including case: "Final" and "in progress" fall through to red like an
    // unknown status.
    EXPECT_EQ(LastSalePageState::statusColour("final"), Colour::green);
    EXPECT_EQ(LastSalePageState::statusColour("In Progress"), Colour::orange);
    EXPECT_EQ(LastSalePageState::statusColour("Final"), Colour::red);
    EXPECT_EQ(LastSalePageState::statusColour("in progress"), Colour::red);
    // The types on either side of the range 1 to 3 are tried as well; the streamed type names the
    // one that fails.
    for (long long type : {0, 1, 2, 3, 4, 7})
        EXPECT_EQ(LastSalePageState::offersBillModify(orderSale(type, {})), type >= 1 && type <= 3) << type;
}

// A product that left the selected location: the reprint leaves its line
// out, the delete ticket keeps it without a product name.
TEST_F(LastSalePageStateTest, ReprintAndDeleteTicketLookUpLinesDifferently) {
    // Done after seeding, so the sale can still have a line for product 2 while the product itself
    // is no longer offered.
    execSql("UPDATE products SET is_inactive = 1 WHERE id = 2");
    // The payments cover the lines exactly: 1 x 11 + 2 x 12 = 35 = 20 + 15.
    SellModel sell = orderSale(2, {orderLine(1, 101, 1, 11), orderLine(2, 102, 2, 12)}, 0);
    sell.payments = {PaymentModel{5, 20, "cash", "Cash", std::nullopt},
                     PaymentModel{6, 15, "card", "Card", std::nullopt}};
    // Creates a sale on the fake back office first and stores ours under the id it gave, so that
    // the later delete names a sale the server knows.
    const Json posted = runTask(SellService().createSellAPI(Json{{"sells", {{"invoice_no", "X"}}}}));
    storeOrder(sell, posted["id"].get<long long>());
    Settings::instance().setHashed(SettingsKeys::deleteDataPassword, "1");
    LastSalePageState state({}, nullptr, &m_seams);
    loaded(state);
    ASSERT_EQ(state.rows().size(), 1u);

    runTask(state.reprint(state.rows()[0]));
    ASSERT_EQ(m_seams.prints().size(), 1u);
    EXPECT_EQ(m_seams.prints()[0].title, " Reprint ");
    EXPECT_TRUE(m_seams.prints()[0].customer);
    EXPECT_FALSE(m_seams.prints()[0].modified);
    // A paid sale printed again reads as paid, and opens no drawer.
    EXPECT_EQ(m_seams.prints()[0].pulse, DrawerPulse::none);
    const Json& payments = m_seams.prints()[0].payload["sells"]["payments"];
    ASSERT_EQ(payments.size(), 2u);
    // Each payment is shown as received in its own full amount, not as the total of the sale.
    EXPECT_EQ(payments[0]["amountReceived"], 20.0);
    EXPECT_EQ(payments[1]["amountReceived"], 15.0);
    const Json& printed = m_seams.prints()[0].payload["sells"]["products"];
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0]["variation_id"], 101);

    EXPECT_TRUE(runTask(state.deleteSale(state.rows()[0])));
    ASSERT_EQ(m_seams.prints().size(), 2u);
    EXPECT_EQ(m_seams.prints()[1].title, " Delete Invoice ");
    EXPECT_EQ(m_seams.prints()[1].pulse, DrawerPulse::none);
    const Json& ticket = m_seams.prints()[1].payload["sells"]["products"];
    ASSERT_EQ(ticket.size(), 2u);
    EXPECT_EQ(ticket[0]["product_name"], "Product 1");
    EXPECT_EQ(ticket[1]["variation_name"], "Regular");
    // The variation name is still there while the product name is left out, so whoever formats the
    // ticket has to cope with a missing key.
    EXPECT_FALSE(ticket[1].contains("product_name"));
    // The list is waited for, since the reload after a delete may end later than deleteSale
    // itself.
    waitUntil([&] { return state.loadedSales().empty(); });
}

TEST_F(LastSalePageStateTest, BillModifyAndEditCarryThePayments) {
    SellModel sell = orderSale(1, {orderLine(1, 101, 1, 11)}, 0);
    sell.shippingCharge = 4;
    sell.payments = {PaymentModel{5, 15, "cash", "Cash", std::nullopt}};
    const long long id = storeOrder(sell, 9001);
    LastSalePageState state({}, nullptr, &m_seams);
    loaded(state);
    state.settle(state.rows()[0]);
    ASSERT_EQ(m_seams.routes().size(), 1u);
    const Json args = m_seams.routes()[0].arguments;
    // Both charge fields show the shipping charge of 4, the one charge this test sets.
    EXPECT_EQ(args["charge"], 4.0);
    EXPECT_EQ(args["service_charge"], 4.0);
    // The label "Cash" comes back as null because the store does not keep it. There is no
    // transaction_no_2 here, unlike in the quick pay of the running orders.
    EXPECT_EQ(args["payments"].dump(), R"([{"account_id":5,"amount":15.0,"method":"cash","label":null}])");
    EXPECT_EQ(args["sell_id"], std::to_string(id));

    runTask(state.openEdit(id));
    ASSERT_EQ(m_seams.routes().size(), 2u);
    const Json map = m_seams.routes()[1].arguments;
    EXPECT_EQ(map["payments"], args["payments"]);
    EXPECT_FALSE(map.contains("custom_price"));
    EXPECT_EQ(map["charge"], 4.0);
}

// One load through each store.
class LastSalesStoreTest : public StoreChoiceTest {};

// Two equal sales differ only in the online id; the one without it must not be listed.
TEST_P(LastSalesStoreTest, LoadsSynchronisedFinishedSales) {
    Clock::setInstance(nullptr);
    storeOrder(orderSale(2, {orderLine(1, 101, 2, 11)}, 0), 77);
    storeOrder(orderSale(2, {orderLine(1, 101, 2, 11)}, 0));
    LastSalePageState state;
    loaded(state);
    ASSERT_EQ(state.rows().size(), 1u);
    EXPECT_EQ(state.rows()[0].onlineSaleId, 77);
    EXPECT_EQ(state.rows()[0].products.size(), 1u);
    EXPECT_EQ(state.rows()[0].products[0].quantity, 2.0);
}

// Here the two stores are named outright, and storeKindName puts the kind into the test names.
INSTANTIATE_TEST_SUITE_P(Stores, LastSalesStoreTest, testing::Values(StoreKind::Local, StoreKind::SqlServer),
                         storeKindName);
