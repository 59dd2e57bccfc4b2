#include "screens/home_widget/amount_input_widget.h"

#include "controller/sell_controller.h"
#include "database/sqlite/sell_sqlite.h"
#include "escpos_decoder.h"
#include "fake_back_office_fixture.h"
#include "fake_receipt_printer.h"
#include "fake_timers.h"
#include "helpers/app_globals.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/timers.h"
#include "load_margin.h"
#include "printing/ticket_transport.h"
#include "recording_checkout.h"
#include "sale/order_edit.h"
#include "sale_fixture.h"
#include "screens/home_widget/filter_widget.h"
#include "screens/home_widget/final_paid_modal.h"
#include "screens/home_widget/home_screen.h"
#include "screens/home_widget/payment_setup_widget.h"
#include "screens/home_widget/product_list_widget.h"
#include "screens/home_widget/product_show_widget.h"
#include "state/home_widget/home_screen_state.h"
#include "state/home_widget/sale/sale_session.h"
#include "window_sizes.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

Json cartLine(int product, double quantity, double price) {
    return Json{{"variationId", std::to_string(100 + product)}, {"quantity", quantity}, {"price", price}};
}

// The totals panel on the local store with the sale fixtures; checkouts go
// through the real payload routine unless a test records them.
class TotalsPanelTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        seedSaleCatalogue(3, {});
        AppGlobals::userRoles.clear();
        m_cart = Json::array({cartLine(1, 1.0, 11.0), cartLine(2, 2.0, 12.0)});
    }
    void TearDown() override {
        delete m_pane.data();
        delete m_panel.data();
        FakeTimers::settle();
        AppGlobals::userRoles.clear();
        BackOfficeTest::TearDown();
    }
    // A panel on a sale of the cart's lines (sub total 35 unless the test
    // changed them) and the type of service given.
    AmountInputWidget* open(const char* service, bool recorded = false) {
        OrderEdit sale;
        sale.typeOfServiceId = service;
        AmountInputWidgetState::Collaborators with;
        if (recorded)
            with.routine = m_checkout.routine();
        delete m_panel.data();
        m_panel = new AmountInputWidget(session(sale), with);
        m_panel->show();
        FakeTimers::settle();
        return m_panel;
    }
    // A sale of the cart's lines with the values given.
    SaleSession& session(OrderEdit sale = {}) {
        sale.cart = m_cart;
        m_sessions.push_back(std::make_unique<SaleSession>(std::move(sale)));
        return *m_sessions.back();
    }
    template <typename W = QWidget> W* child(QWidget* parent, const char* name) const {
        W* found = parent->findChild<W*>(name);
        EXPECT_TRUE(found) << name;
        return found;
    }
    void click(QWidget* parent, const char* name) {
        QTest::qWait(250); // past the buttons' press guard
        QTest::mouseClick(child(parent, name), Qt::LeftButton);
    }
    FinalPaidModal* paymentDialog() const {
        FinalPaidModal* dialog = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<FinalPaidModal*>(w); d && d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        });
        return dialog;
    }
    bool sellsStored(size_t count) {
        return QTest::qWaitFor([&] { return runTask(SellSqlite().getSells()).size() == count; }, 10000);
    }

    SaleSeams m_seams;
    RecordingCheckout m_checkout;
    Json m_cart;
    std::vector<std::unique_ptr<SaleSession>> m_sessions;
    QPointer<AmountInputWidget> m_panel;
    QPointer<PaymentSetupWidget> m_pane;
};

// Which controls show for each type of service and hidden key; the buttons
// keep their places when Pay Now is hidden.
TEST_F(TotalsPanelTest, ControlsPerTypeAndHiddenKey) {
    struct Case {
        const char* service;
        std::vector<std::string> hidden;
        std::vector<const char*> shown;
        std::vector<const char*> notShown;
    } cases[] = {
        {"1",
         {},
         {"Discount", "Charge", "Waiter", "paid", "placeOrder", "Clear"},
         {"Table", "Enter Trans No"}},
        {"2", {}, {"Discount", "Charge"}, {"Waiter", "Table", "Enter Trans No"}},
        {"3", {}, {"Waiter", "Table"}, {"Charge", "Enter Trans No"}},
        {"4", {}, {"Enter Trans No"}, {"Charge", "Waiter", "Table"}},
        {"3", {"staff", "table", "discountOverall"}, {}, {"Waiter", "Table", "Discount"}},
        {"2", {"paid"}, {"Clear", "placeOrder"}, {"paid"}},
        {"2", {"placeOrder"}, {"paid"}, {"placeOrder"}},
    };
    for (const Case& c : cases) {
        AppGlobals::userRoles = c.hidden;
        open(c.service);
        for (const char* name : c.shown)
            EXPECT_TRUE(child(m_panel, name)->isVisible()) << c.service << " " << name;
        for (const char* name : c.notShown)
            EXPECT_FALSE(child(m_panel, name)->isVisible()) << c.service << " " << name;
    }
}

TEST_F(TotalsPanelTest, TypingShowsTheFinalTotal) {
    m_cart = Json::array({cartLine(1, 1.0, 11.0), cartLine(2, 2.0, 13.15)}); // 37.3
    open("2");
    EXPECT_EQ(child<QLabel>(m_panel, "Items")->text(), "🛒 Items: 2");
    EXPECT_EQ(child<QLabel>(m_panel, "Quantity")->text(), "📦 Quantity: 3.0");
    auto* discount = child<QLineEdit>(m_panel, "Discount");
    EXPECT_EQ(discount->text(), "0.0");
    discount->selectAll();
    QTest::keyClicks(discount, "10");
    EXPECT_EQ(child<QLabel>(m_panel, "FinalTotal")->text(), "﷼ 27.50");
    QTest::mouseClick(child(m_panel, "DiscountTypePercentage"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(m_panel, "FinalTotal")->text(), "﷼ 34.00");
    EXPECT_EQ(child<QLabel>(m_panel, "DiscountIcon")->text(), "%");
    auto* charge = child<QLineEdit>(m_panel, "Charge");
    charge->selectAll();
    QTest::keyClicks(charge, "2");
    EXPECT_EQ(child<QLabel>(m_panel, "FinalTotal")->text(), "﷼ 36.00");
}

// What the cashier sees key by key: the refusal line under its field as soon
// as the amount is refused, and a final total that leaves a refused amount
// out until it is mended (a discount above the total still counts).
TEST_F(TotalsPanelTest, TypedAmountsShowTheirTotalAndRefusal) {
    struct Case {
        const char* discount;
        const char* type; // the selector's button
        const char* charge;
        const char* finalTotal;
        const char* discountRefusal;
        const char* chargeRefusal;
    } cases[] = {
        {"-10", "DiscountTypeFixed", "0", "﷼ 35.00", "Enter a discount between 0 and 10,000,000.", ""},
        {"0", "DiscountTypeFixed", "-10", "﷼ 35.00", "", "Enter a charge between 0 and 10,000,000."},
        {"10", "DiscountTypeFixed", "-10", "﷼ 25.00", "", "Enter a charge between 0 and 10,000,000."},
        {"150", "DiscountTypePercentage", "2", "﷼ 37.00", "A percentage discount cannot be above 100.", ""},
        {"40", "DiscountTypeFixed", "0", "﷼ -5.00", "The discount is more than the total.", ""},
        {"-", "DiscountTypeFixed", "2", "﷼ 37.00", "", ""},
        {"10", "DiscountTypeFixed", "2", "﷼ 27.00", "", ""},
    };
    open("2"); // sub total 35
    auto* discount = child<QLineEdit>(m_panel, "Discount");
    auto* charge = child<QLineEdit>(m_panel, "Charge");
    auto* discountRefusal = child<QLabel>(m_panel, "DiscountRefusal");
    auto* chargeRefusal = child<QLabel>(m_panel, "ChargeRefusal");
    const auto refusalShown = [](QLabel* line) { return line->isVisible() ? line->text() : QString(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.discount) + " " + c.type + " charge " + c.charge);
        QTest::mouseClick(child(m_panel, c.type), Qt::LeftButton);
        charge->selectAll();
        QTest::keyClicks(charge, c.charge);
        discount->selectAll();
        QTest::keyClicks(discount, c.discount);
        EXPECT_EQ(child<QLabel>(m_panel, "FinalTotal")->text(), c.finalTotal);
        EXPECT_EQ(refusalShown(discountRefusal), c.discountRefusal);
        EXPECT_EQ(refusalShown(chargeRefusal), c.chargeRefusal);
    }
    // Pay Now keeps refusing while the line shows.
    discount->selectAll();
    QTest::keyClicks(discount, "-10");
    click(m_panel, "paid");
    QTest::qWait(50);
    EXPECT_FALSE(m_panel->state().checkoutRunning());
    EXPECT_TRUE(discountRefusal->isVisible());
}

// The pane makes a fresh panel for any other type of service, starting again
// from the sale's values; the same type again keeps the panel.
TEST_F(TotalsPanelTest, PaneMakesAFreshPanelPerTypeOfService) {
    OrderEdit sale;
    sale.typeOfServiceId = "1";
    m_pane = new PaymentSetupWidget(session(sale), SalesReads::controllers());
    m_pane->show();
    AmountInputWidget* first = m_pane->totalsPanel();
    auto* charge = child<QLineEdit>(first, "Charge");
    charge->selectAll();
    QTest::keyClicks(charge, "5");
    m_pane->state().setService("1");
    EXPECT_EQ(m_pane->totalsPanel(), first);
    m_pane->state().setService("3");
    AmountInputWidget* next = m_pane->totalsPanel();
    ASSERT_NE(next, first);
    EXPECT_EQ(next->state().chargeText(), "0.0");
    EXPECT_DOUBLE_EQ(next->state().totals().serviceCharge, 0.0);
    OrderEdit none;
    PaymentSetupWidget unset(session(none), SalesReads::controllers());
    AmountInputWidget* before = unset.totalsPanel();
    unset.state().setService("2");
    EXPECT_NE(unset.totalsPanel(), before) << "none to \"2\" is a change too";
}

// A click outside the payment dialog hands nothing on and frees the
// buttons; "Confirm" keeps them ignored until the routine has ended.
TEST_F(TotalsPanelTest, PaymentDialogHandOffAndDismissal) {
    open("2", true);
    click(m_panel, "paid");
    FinalPaidModal* dialog = paymentDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(m_panel->state().checkoutRunning());
    QTest::mouseClick(m_panel, Qt::LeftButton, {}, QPoint(2, 2));
    FakeTimers::settle();
    EXPECT_FALSE(m_panel->state().checkoutRunning());
    EXPECT_TRUE(m_checkout.maps().empty());

    click(m_panel, "paid");
    dialog = paymentDialog();
    ASSERT_TRUE(dialog);
    click(dialog, "confirm");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_checkout.maps().size() == 1; }));
    EXPECT_TRUE(m_panel->state().checkoutRunning());
    click(m_panel, "paid");
    click(m_panel, "placeOrder");
    QTest::qWait(50);
    EXPECT_EQ(m_checkout.maps().size(), 1u);
    m_checkout.finish(0);
    EXPECT_FALSE(m_panel->state().checkoutRunning());
}

// A receipt printer that takes the connection and never reads holds the
// checkout for its time limit. Meanwhile the sales screen says the sale is
// being finished, over the cart; a product scanned or tapped, and Pay Now,
// are refused with the message to wait; and the sale stored, printed and
// posted holds only its own line.
TEST_F(TotalsPanelTest, APrinterThatNeverReadsHoldsTheSaleBeingFinished) {
    FakeReceiptPrinter reading(FakeReceiptPrinter::Mode::accept),
        neverReading(FakeReceiptPrinter::Mode::stall);
    std::vector<std::string> saved;
    for (const FakeReceiptPrinter* printer : {&reading, &neverReading})
        saved.push_back(R"({"name":"IP Printer","ip":"127.0.0.1","port":)" + std::to_string(printer->port()) +
                        R"(,"active":true,"customer":true})");
    Settings::instance().setStringList(SettingsKeys::savedPrinters, saved);
    // The printer's limit is the program's own (10 s): the steps below are
    // taken while it holds the sale, on a busy machine too.
    Settings::instance().remove(SettingsKeys::printerConnectTimeoutSeconds);
    Settings::instance().setBool(SettingsKeys::placeOrderCustomer, true);

    auto screen = std::make_unique<HomeScreen>(std::nullopt, SalesReads::controllers());
    screen->resize(1200, 800);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    SaleSession& sale = screen->state().session();
    const auto card = [&](const char* name) { return screen->productPane()->findChild<QPushButton*>(name); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return card("Product 1") && card("Product 3"); }, 5000));
    QTest::mouseClick(card("Product 1"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sale.lineCount() == 1; }, 5000));
    QLabel* notice = screen->finishingNotice();
    EXPECT_FALSE(notice->isVisible());

    click(screen->paymentPane()->totalsPanel(), "placeOrder");
    ASSERT_TRUE(QTest::qWaitFor([&] { return neverReading.accepted() == 1; }, 5000));
    // Counted from the connection of the printer that never reads, the last
    // one the sale prints to.
    QElapsedTimer held;
    held.start();
    // Held by the printer: the notice covers the cart.
    EXPECT_TRUE(sale.finishing());
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), "Finishing the sale…");
    EXPECT_EQ(notice->geometry(), screen->paymentPane()->cartPanel()->rect());
    // At every window size it covers the whole cart, inside the window, and
    // its text fits.
    std::vector<QSize> cartSizes;
    for (const QSize& size : shopWindowSizes()) {
        screen->resize(size);
        QTest::qWait(50);
        const QWidget* cart = screen->paymentPane()->cartPanel();
        cartSizes.push_back(cart->size());
        EXPECT_EQ(notice->geometry(), cart->rect()) << size.width();
        EXPECT_TRUE(screen->rect().contains(QRect(cart->mapTo(screen.get(), QPoint()), cart->size())))
            << size.width();
        EXPECT_LE(notice->heightForWidth(notice->width()), notice->height()) << size.width();
        EXPECT_GE(notice->width(), notice->fontMetrics().horizontalAdvance("Finishing")) << size.width();
    }
    EXPECT_NE(cartSizes.front(), cartSizes.back()) << "the cart follows the window";
    EXPECT_TRUE(sale.finishing()) << "the printer holds the sale all along";
    screen->resize(1200, 800);

    QLineEdit* search = screen->productPane()->filter()->searchBox();
    QTest::keyClicks(search, "SKU2");
    QTest::keyClick(search, Qt::Key_Return);
    QTest::mouseClick(card("Product 3"), Qt::LeftButton);
    const auto waits = [&] {
        size_t count = 0;
        for (const auto& message : m_seams.messages())
            count += message.text == "Wait until the last sale is finished.";
        return count;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return waits() == 2; }, 5000)) << m_seams.allMessages();
    click(screen->paymentPane()->totalsPanel(), "paid");
    EXPECT_EQ(waits(), 3u);
    EXPECT_EQ(sale.lineCount(), 1u) << "nothing joins the sale being finished";
    EXPECT_TRUE(sale.finishing()) << "the printer still holds the sale";

    // The steps above hold the loop the limit's timer runs on: on a busy
    // machine they may outlast it, and then it is handled right after them.
    const qint64 stepsTook = held.elapsed();
    const auto limit = static_cast<int>(TicketTransport::connectTimeout().count());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sale.finishing(); }, 3 * limit));
    EXPECT_LT(held.elapsed(), std::max<qint64>(limit, stepsTook) + loadMarginMs)
        << "the printer is given up within its limit, as before";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sale.checkoutRunning(); }, 5000));
    EXPECT_FALSE(notice->isVisible());
    ASSERT_EQ(m_seams.routes().size(), 1u);
    EXPECT_EQ(m_seams.routes()[0].name, RouteNames::homeScreen);

    ASSERT_TRUE(sellsStored(1));
    const Json stored = runTask(SellSqlite().getSells(1)).front();
    ASSERT_EQ(stored["products"].size(), 1u) << stored.dump();
    EXPECT_EQ(stored["products"][0]["variation_id"], 101);
    ASSERT_TRUE(reading.waitForEnded(1, std::chrono::seconds(5)));
    const std::string printed = EscPosDecoder().text(reading.connections().at(0).bytes);
    EXPECT_NE(printed.find("Product 1"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Product 2"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Product 3"), std::string::npos) << printed;
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_fake.requestsTo("/connector/api/sell").size() == 1; }, 5000));
    const Json posted = Json::parse(m_fake.requestsTo("/connector/api/sell").front().body)["sells"];
    ASSERT_EQ(posted["products"].size(), 1u) << posted.dump();
    EXPECT_EQ(posted["products"][0]["variation_id"], 101);

    // The run over (here the screen stays, as after a failure): adds count again.
    QTest::mouseClick(card("Product 3"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sale.lineCount() == 2; }, 5000));
    EXPECT_EQ(waits(), 3u);
}

// One run per writer through the real routine into the local store.
TEST_F(TotalsPanelTest, EachWriterThroughTheRoutine) {
    open("2");
    click(m_panel, "placeOrder");
    ASSERT_TRUE(sellsStored(1));
    Json held = runTask(SellSqlite().getSells(1)).front();
    EXPECT_EQ(held["is_suspend"], 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_panel->state().checkoutRunning(); }));

    click(m_panel, "paid");
    FinalPaidModal* dialog = paymentDialog();
    ASSERT_TRUE(dialog);
    click(dialog, "fullPayment");
    click(dialog, "confirm");
    ASSERT_TRUE(sellsStored(2));
    const Json cash = runTask(SellSqlite().getSells(2)).front();
    EXPECT_EQ(cash["is_suspend"], 0);
    ASSERT_EQ(cash["payments"].size(), 1u);
    EXPECT_EQ(cash["payments"][0]["method"], "cash");

    open("5");
    click(m_panel, "paid");
    ASSERT_TRUE(sellsStored(3));
    const Json custom = runTask(SellSqlite().getSells(3)).front();
    EXPECT_EQ(custom["is_suspend"], 0);
    ASSERT_EQ(custom["payments"].size(), 1u);
    EXPECT_EQ(custom["payments"][0]["method"], "custom_pay_2");
    EXPECT_TRUE(m_seams.messages().empty()) << m_seams.allMessages();
}

// A stored sale reopened through its order edit map: the panel starts from
// its values, the dialog from its payments, and "Confirm" updates the sale
// under its id and invoice number.
TEST_F(TotalsPanelTest, ReopenedSaleIsUpdatedNotDuplicated) {
    seedWaiter(6, "Omar");
    seedTable(4, "T4");
    runTask(SellController::generatePayload(Json::parse(R"({"sellId":null,"finalTotal":33.0,"discount":10.0,
        "discountType":"percentage","serviceCharge":1.5,"selectedServiceId":"3","amountReceived":"20",
        "cardAmountReceived":"13","change":0.0,"paymentMethod":"CASH + CARD","locationId":1,"isFrom":"paid",
        "status":"final","contact_id":1,"charge":1.5,"waiter_id":6,"table_id":4,"descriptions":{},
        "print_invoice":false,"selectedVariations":[{"variationId":"101","quantity":1.0,"price":11.0},
        {"variationId":"102","quantity":2.0,"price":12.0}]})")));
    const Json stored = runTask(SellSqlite().getSells(1)).front();
    const Json edit = {
        {"id", "1"},
        {"invoice_no", stored["invoice_no"]},
        {"contact_id", 1},
        {"discount_amount", 10.0},
        {"discount_type", "percentage"},
        {"types_of_service_id", "3"},
        {"res_waiter_id", 6},
        {"res_table_id", 4},
        {"charge", 1.5},
        {"products", Json::array({cartLine(1, 1.0, 11.0), cartLine(2, 3.0, 12.0)})},
        {"payments", Json::parse(R"([{"method":"cash","amount":20.0},{"method":"card","amount":13.0}])")}};
    OrderEdit sale = OrderEdit::fromMap(edit);
    m_cart = sale.cart;
    m_pane = new PaymentSetupWidget(session(sale), SalesReads::controllers());
    m_pane->show();
    AmountInputWidget* panel = m_pane->totalsPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return child<QComboBox>(panel, "Waiter")->currentText() == "Omar"; }));
    EXPECT_EQ(child<QComboBox>(panel, "Table")->currentText(), "T4");
    EXPECT_EQ(child<QLineEdit>(panel, "Discount")->text(), "10.0");
    EXPECT_TRUE(child<QToolButton>(panel, "DiscountTypePercentage")->isChecked());
    EXPECT_EQ(panel->state().chargeText(), "1.5");
    // The sub total is the sale's lines: 11 + 3 x 12 = 47.
    EXPECT_EQ(child<QLabel>(panel, "FinalTotal")->text(), "﷼ 44.00") << "47 less 10% plus the hidden charge";

    click(panel, "paid");
    FinalPaidModal* dialog = paymentDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->state().payment().method(), "CASH + CARD");
    EXPECT_EQ(child<QLineEdit>(dialog, "AmountField")->text(), "20.0");
    EXPECT_EQ(child<QLineEdit>(dialog, "CardField")->text(), "13.0");
    EXPECT_EQ(dialog->state().payment().sale().saleId, "1");
    auto* card = child<QLineEdit>(dialog, "CardField");
    card->selectAll();
    QTest::keyClicks(card, "24");
    click(dialog, "confirm");
    // Home once the post has its answer, or once the checkout has waited for
    // it as long as it does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_seams.routes().size() == 2; },
                                Timers::durations().checkoutPostWaitMs + loadMarginMs));
    const Rows sells = runTask(SellSqlite().getSells());
    ASSERT_EQ(sells.size(), 1u) << "no second sale";
    EXPECT_EQ(sells[0]["id"], 1);
    EXPECT_EQ(sells[0]["invoice_no"], stored["invoice_no"]);
    EXPECT_EQ(sells[0]["final_total"], 44.0);
    EXPECT_EQ(sells[0]["res_waiter_id"], 6);
    EXPECT_EQ(sells[0]["res_table_id"], 4);
    EXPECT_EQ(sells[0]["payments"].size(), 2u);
}

} // namespace
