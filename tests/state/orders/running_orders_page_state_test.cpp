/*
 * Tests the list of held orders: their labels and age badges, quick pay, edit, delete behind a
 * password, and shipping status. Orders are stored in the local database, and those that need a
 * server copy are first created on the fake back office for a real online id. A
 * RunningOrdersPageState loads them, and its actions report through m_seams, which records
 * tickets, routes and messages. Delete runs through a DeletePasswordDialogState that calls
 * deleteSale once the password matches, so those tests follow the dialog's signals as well as the
 * store and the requests.
 */
#include "state/orders/running_orders_page_state.h"

#include "api/sell_service.h"
#include "controller/sell_controller.h"
#include "controller/type_of_service_controller.h"
#include "fake_back_office_fixture.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "sale_fixture.h"
#include "state/widgets/delete_password_dialog_state.h"
#include "stored_orders.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Calls back with each ticket's title as it is printed.
class TitlePrinter : public TicketPrinter {
public:
    explicit TitlePrinter(std::function<void(const std::string&)> printed) : m_printed(std::move(printed)) {}
    // The callback runs in the middle of a delete, while the ticket is being printed, which lets a
    // test see what has happened up to that moment. The empty report stands for a print without
    // trouble.
    QCoro::Task<PrintReport> print(Json, bool, bool, Json, std::string title, DrawerPulse) override {
        m_printed(title);
        co_return PrintReport{};
    }

private:
    std::function<void(const std::string&)> m_printed;
};

constexpr const char* password = " del 9 "; // blanks belong to it

class RunningOrdersPageStateTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        Clock::setInstance(&m_clock);
        seedSaleCatalogue(2, {});
        Settings::instance().setHashed(SettingsKeys::deleteDataPassword, password);
    }

    // A sale the fake back office knows, stored here under its online id.
    long long storeSynced(SellModel sell) {
        // The posted content does not matter; only the id in the answer is used, so that later
        // requests for this sale find something on the server.
        const Json posted = runTask(SellService().createSellAPI(Json{{"sells", {{"invoice_no", "X"}}}}));
        return storeOrder(std::move(sell), posted["id"].get<long long>());
    }

    // The end of isLoading covers the list of sales. The rounds of events after it give work that
    // was queued meanwhile a chance to run, but they do not promise that the names have arrived.
    void loaded(RunningOrdersPageState& state) {
        state.open();
        waitFor([&] { return !state.isLoading(); });
        settle();
    }
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    template <typename Done> static void waitFor(Done done) { ASSERT_TRUE(QTest::qWaitFor(done, 10000)); }

    FakeClock m_clock{DateTime::fromLocal(2026, 5, 1, 12, 0, 0)};
    SaleSeams m_seams;
};

} // namespace

TEST_F(RunningOrdersPageStateTest, HeldSalesWithTheirNamesOrTheIdForms) {
    {
        RunningOrdersPageState empty;
        // With nothing stored the list is empty and there is no error text either: an empty list
        // is not a failure.
        loaded(empty);
        EXPECT_TRUE(empty.sells().empty());
        EXPECT_TRUE(empty.errorText().empty());
    }
    storeOrder(orderSale(1, {orderLine(1, 101, 1, 11)}, 0)); // finished: not listed
    SellModel table = orderSale(3, {orderLine(1, 101, 1, 11)});
    table.resTableId = 7;
    table.resWaiterId = 2;
    const long long tableId = storeOrder(table);
    const long long deliveryId = storeOrder(orderSale(1, {orderLine(2, 102, 1, 12)}));

    RunningOrdersPageState state({}, nullptr, &m_seams);
    loaded(state);
    ASSERT_EQ(state.sells().size(), 2u);
    EXPECT_EQ(state.sells()[0].id, deliveryId) << "newest first";
    // No service type, table or waiter has been stored yet, so the lines fall back on the bare
    // ids.
    EXPECT_EQ(state.serviceLine(state.sells()[1]), "Services: Service ID: 3");
    EXPECT_EQ(state.detailLines(state.sells()[1]),
              (std::vector<std::string>{"Table: Table 7", "Waiter: Waiter 2"}));
    EXPECT_EQ(state.detailLines(state.sells()[0]), (std::vector<std::string>{"Delivery: ordered"}));
    // Neither a table sale nor a delivery, so there is nothing to add below the service line.
    EXPECT_TRUE(state.detailLines(orderSale(4, {})).empty());

    TypeOfService dineIn;
    dineIn.id = 3;
    dineIn.name = "Dine In";
    runTask(TypeOfServiceController().addTypeOfService(dineIn));
    seedTable(7, "Terrace 7");
    seedWaiter(2, "Ali");
    RunningOrdersPageState named;
    loaded(named);
    // The names come in separately from the sales, so both maps are awaited before the lines are
    // compared.
    waitFor([&] { return !named.waiterNames().empty() && !named.tableNames().empty(); });
    EXPECT_EQ(named.serviceLine(named.sells()[1]), "Services: Dine In");
    EXPECT_EQ(named.detailLines(named.sells()[1]),
              (std::vector<std::string>{"Table: Terrace 7", "Waiter: Ali"}));
    EXPECT_EQ(named.preselectedStaff(named.sells()[1]), 2);
    // The delivery has no waiter, and that must come out as no choice and not as a waiter with id
    // 0.
    EXPECT_EQ(named.preselectedStaff(named.sells()[0]), std::nullopt);
    EXPECT_EQ(named.sells()[1].id, tableId);
}

// Tries both sides of each limit: green up to 00:09:59, orange from 00:10:00 to 00:14:59, red from
// 00:15:00. Hours go on past a day and past two digits, so 125 * 3600 + 61 seconds read 125:01:01.
TEST_F(RunningOrdersPageStateTest, BadgeTextAndColour) {
    using Colour = RunningOrdersPageState::BadgeColour;
    struct Case {
        long long secondsAgo;
        const char* text;
        Colour colour;
    };
    const Case cases[] = {
        {0, "00:00:00", Colour::green},
        {9 * 60 + 59, "00:09:59", Colour::green},
        {10 * 60, "00:10:00", Colour::orange},
        {14 * 60 + 59, "00:14:59", Colour::orange},
        {15 * 60, "00:15:00", Colour::red},
        {24 * 3600, "24:00:00", Colour::red},
        {125 * 3600 + 61, "125:01:01", Colour::red},
    };
    for (const Case& c : cases) {
        // Counts back from the fixed clock: 599 seconds before 12:00:00 is 11:50:01, which reads
        // 00:09:59. The seconds are long long because the longest case is about 4.5 * 10^11
        // microseconds, too many for 32 bits.
        const std::string created = m_clock.now().addMicros(-c.secondsAgo * 1000000).toSpaced();
        const std::string text = RunningOrdersPageState::calculateTimeDifference(created);
        // The colour is worked out from this text and not from the time, so a change of the text's
        // format would also affect badgeColour.
        EXPECT_EQ(text, c.text) << c.secondsAgo;
        EXPECT_EQ(RunningOrdersPageState::badgeColour(text), c.colour) << c.text;
    }
    LogCapture log;
    // A date that cannot be read is logged and counts as no time passed, which gives a green badge
    // and not an error.
    EXPECT_EQ(RunningOrdersPageState::calculateTimeDifference("yesterday"), "00:00:00");
    EXPECT_TRUE(log.contains("❌ Error parsing date: "));
}

// Quick pay hands the Part's values to the payment dialog and ignores further
// presses until that dialog's route has ended.
TEST_F(RunningOrdersPageStateTest, QuickPayOpensThePaymentDialogOnce) {
    SellModel sell = orderSale(2, {orderLine(1, 101, 2, 4.5)});
    // The two charges differ so that the route shows which is which: charge is the packing charge
    // 5, service_charge is 5 + 3 = 8.
    sell.packingCharge = 5;
    sell.shippingCharge = 3;
    // 22.125 is exact in binary and so a true tie. The route must carry 22.13; rounding half to
    // even would give 22.12.
    sell.finalTotal = 22.125;
    sell.discountAmount = 1;
    // The store keeps neither label nor transaction number: the clock's now stands in.
    sell.payments = {PaymentModel{7, 5, "custom_pay_2", "Talabat", "T-9"}};
    const long long id = storeOrder(sell);
    RunningOrdersPageState state({}, nullptr, &m_seams);
    loaded(state);
    ASSERT_EQ(state.sells().size(), 1u);

    state.settle(state.sells()[0]);
    ASSERT_EQ(m_seams.routes().size(), 1u);
    const Route route = m_seams.routes()[0];
    EXPECT_EQ(route.name, "FinalPaidModal");
    EXPECT_EQ(
        route.arguments.dump(),
        R"({"charge":5.0,"contact_id":1,"descriptions":{},"discount_type":"fixed",)"
        R"("payments":[{"account_id":7,"amount":5.0,"method":"custom_pay_2","label":null,)"
        R"("transaction_no_2":"20260501120000"}],"discount":1.0,"final_total":22.13,"service_charge":8.0,)"
        R"("types_of_service_id":"2","cart":[{"variationId":101,"price":4.5,"quantity":2.0}],"sell_id":")" +
            std::to_string(id) + R"(","table_id":0,"waiter_id":0,"isFrom":"paid"})");
    EXPECT_FALSE(state.isLoading());
    // Settling has its own flag, apart from isLoading: the page is not busy while the dialog is
    // open, yet the next press must be ignored.
    EXPECT_TRUE(state.isSettling());

    state.settle(state.sells()[0]);
    EXPECT_EQ(m_seams.routes().size(), 1u) << "a second press while the first settlement runs";
    // Ending the route is what lets the settle call finish and drop its flag, so that the third
    // press opens a dialog again.
    EXPECT_TRUE(m_seams.endLastRoute());
    EXPECT_FALSE(state.isSettling());
    state.settle(state.sells()[0]);
    EXPECT_EQ(m_seams.routes().size(), 2u);
}

TEST_F(RunningOrdersPageStateTest, EditReplacesTheScreenOrSaysNothingWasFound) {
    const long long id = storeOrder(orderSale(3, {orderLine(1, 101, 1, 11)}));
    RunningOrdersPageState state({}, nullptr, &m_seams);
    loaded(state);
    runTask(state.openEdit(id));
    ASSERT_EQ(m_seams.steps().size(), 1u);
    EXPECT_EQ(m_seams.steps()[0].move, RecordingShellEvents::Move::replaceWith);
    EXPECT_EQ(m_seams.steps()[0].route.name, "HomeScreen");
    EXPECT_EQ(m_seams.steps()[0].route.arguments["id"], std::to_string(id));
    // The reverse of the edit from the unsynchronised sales: custom_price goes along and the
    // payments do not.
    EXPECT_TRUE(m_seams.steps()[0].route.arguments.contains("custom_price"));
    EXPECT_FALSE(m_seams.steps()[0].route.arguments.contains("payments"));

    // Deleted past the state, which has not been reloaded. openEdit has to find out from the store
    // that the sale is gone.
    runTask(SellController().deleteSell(id));
    runTask(state.openEdit(id));
    EXPECT_EQ(m_seams.steps().size(), 1u);
    EXPECT_EQ(state.errorText(), "No orders found.");
    EXPECT_FALSE(state.isLoading());
}

// The delete: the password first (untrimmed), then the ticket, then DELETE.
TEST_F(RunningOrdersPageStateTest, DeleteBehindThePassword) {
    const long long id = storeSynced(orderSale(1, {orderLine(1, 101, 1, 11)}));
    std::vector<size_t> requestsAtPrint;
    std::vector<std::string> titles;
    // Notes how many requests had gone out when the ticket was printed; comparing that with the
    // count before the dialog proves the order of ticket and DELETE.
    TitlePrinter printer([&](const std::string& title) {
        requestsAtPrint.push_back(m_fake.requests().size());
        titles.push_back(title);
    });
    // The third constructor argument is the ticket printer. Messages still reach m_seams, which is
    // not passed in here.
    RunningOrdersPageState state({}, nullptr, &printer);
    loaded(state);
    DeletePasswordDialogState dialog(DeletePasswordOptions{},
                                     [&] { return state.deleteSale(state.sells()[0]); });
    QSignalSpy finished(&dialog, &DeletePasswordDialogState::finished);
    const size_t before = m_fake.requests().size();

    LogCapture log;
    // The stored password has a blank at either end. Without them the entry must be refused, which
    // shows that the input is compared as typed.
    runTask(dialog.confirm("del 9"));
    EXPECT_EQ(m_seams.messages().back(),
              (RecordingShellEvents::Message{"Incorrect password.", MessageKind::error, 4000}));
    EXPECT_TRUE(titles.empty());
    // A wrong password neither prints nor ends the dialog; the user can try again.
    EXPECT_EQ(finished.count(), 0);

    runTask(dialog.confirm(password));
    ASSERT_EQ(titles, std::vector<std::string>{"Delete Invoice (RO)"});
    EXPECT_EQ(requestsAtPrint[0], before) << "the ticket comes before the server's delete";
    EXPECT_EQ(m_fake.requests().back().method, "DELETE");
    EXPECT_EQ(m_seams.messages().back().kind, MessageKind::success);
    EXPECT_EQ(m_seams.messages().back().text, "Sell soft deleted locally and deleted online");
    ASSERT_EQ(finished.count(), 1);
    // The signal's first argument tells the opener that the sale was deleted.
    EXPECT_TRUE(finished[0][0].toBool());
    waitFor([&] { return state.sells().empty(); });
    EXPECT_EQ(runTask(SellController().getSells(id)).size(), 0u);
    // The right password contains "del 9" too, so this one search covers both attempts.
    EXPECT_FALSE(log.contains("del 9")) << "the typed text never reaches the console";
}

TEST_F(RunningOrdersPageStateTest, FailedDeletesGoBackToTheEntry) {
    // Going back to the entry does not mean that nothing happened. In the first two cases the sale
    // is already deleted here and only the server part is missing; when the ticket throws, the
    // delete stops before touching either side.
    struct Case {
        const char* name;
        bool synced;
        int serverStatus;
        std::string printerError;
        std::string message;
        bool deleted;
    };
    const std::vector<Case> cases{
        {"server 500", true, 500, "", "Failed to delete sell online, but soft deleted locally", true},
        {"never synchronised", false, 200, "", SellController::neverSyncedMessage, true},
        {"ticket throws", true, 200, "paper jam", "Exception: paper jam", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SellModel sell = orderSale(2, {orderLine(1, 101, 1, 11)});
        const long long id = c.synced ? storeSynced(sell) : storeOrder(sell);
        // The failing reply is tied to this sale's own online id, so it has to be read from the
        // store first. A status of 200 needs no script.
        if (c.serverStatus != 200) {
            const auto online = runTask(SellController().getSells(id))[0].onlineSaleId.value_or(0);
            m_fake.script("DELETE", "/connector/api/sell/" + std::to_string(online),
                          FakeReply::json(c.serverStatus, {{"error", "x"}}));
        }
        // Makes the recorder's print fail with this text; left empty, it prints as usual.
        m_seams.printerError = c.printerError;
        RunningOrdersPageState state({}, nullptr, &m_seams);
        loaded(state);
        const size_t requests = m_fake.requests().size();
        DeletePasswordDialogState dialog(DeletePasswordOptions{},
                                         [&] { return state.deleteSale(state.sells()[0]); });
        QSignalSpy back(&dialog, &DeletePasswordDialogState::backToEntry);
        QSignalSpy finished(&dialog, &DeletePasswordDialogState::finished);
        runTask(dialog.confirm(password));
        // The dialog reports failure through backToEntry alone and is ready for another attempt,
        // whichever of the three reasons applied.
        EXPECT_EQ(back.count(), 1);
        EXPECT_EQ(finished.count(), 0);
        EXPECT_FALSE(dialog.isDeleting());
        EXPECT_EQ(m_seams.messages().back(),
                  (RecordingShellEvents::Message{c.message, MessageKind::error, 0}));
        EXPECT_EQ(runTask(SellController().getSells(id)).empty(), c.deleted);
        // The ticket is printed before the request, so a printer that throws has to leave the
        // request count unchanged.
        if (!c.deleted)
            EXPECT_EQ(m_fake.requests().size(), requests) << "nothing sent";
        // The sale is still stored after the ticket case. Both it and the printer error are
        // cleared, since the next round takes sells()[0] and shares m_seams.
        runTask(SellController().deleteSell(id));
        m_seams.printerError.clear();
    }
}

TEST_F(RunningOrdersPageStateTest, ShippingStatusGoesToTheServerFirst) {
    storeOrder(orderSale(1, {orderLine(1, 101, 1, 11)}));
    RunningOrdersPageState state({}, nullptr, &m_seams);
    loaded(state);
    EXPECT_FALSE(runTask(state.submitShipping(state.sells()[0], "packed", std::nullopt)));
    EXPECT_EQ(m_seams.messages().back().text, "Failed to update shipping status.");
    // The id goes out as text, and for a sale without an online id that text is the word null. The
    // failed update is reported and the call returns false.
    EXPECT_EQ(m_fake.requests().back().json()["id"], "null");

    const long long id = storeSynced(orderSale(1, {orderLine(1, 101, 1, 11)}));
    RunningOrdersPageState fresh;
    loaded(fresh);
    // The newer sale comes first, which makes index 0 the synchronised one for the rest of the
    // test.
    ASSERT_EQ(fresh.sells()[0].id, id);
    EXPECT_FALSE(runTask(fresh.submitShipping(fresh.sells()[0], std::nullopt, std::nullopt)))
        << "nothing chosen";
    // Status and waiter travel in one request; the id is text here too, while the waiter is a
    // number.
    EXPECT_TRUE(runTask(fresh.submitShipping(fresh.sells()[0], "shipped", 4)));
    EXPECT_EQ(m_fake.requests().back().json(), (Json{{"id", std::to_string(*fresh.sells()[0].onlineSaleId)},
                                                     {"shipping_status", "shipped"},
                                                     {"res_waiter_id", 4}}));
    // The local copy follows only after the server has accepted, so the list is awaited before it
    // is read.
    waitFor([&] { return fresh.sells()[0].status == "shipped"; });
    EXPECT_EQ(fresh.sells()[0].resWaiterId, 4);
    EXPECT_EQ(RunningOrdersPageState::preselectedStatus(fresh.sells()[0]), "shipped");
    SellModel odd;
    // The stored status is matched without regard to case and returned in small letters. "final"
    // is not a shipping status, so nothing is preselected for it.
    odd.status = "PACKED";
    EXPECT_EQ(RunningOrdersPageState::preselectedStatus(odd), "packed");
    odd.status = "final";
    EXPECT_EQ(RunningOrdersPageState::preselectedStatus(odd), std::nullopt);
}
