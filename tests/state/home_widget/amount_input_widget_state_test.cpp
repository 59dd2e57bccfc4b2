#include "state/home_widget/amount_input_widget_state.h"

#include "fake_sales_reads.h"
#include "fake_timers.h"
#include "helpers/app_globals.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"
#include "recording_checkout.h"
#include "recording_shell_events.h"
#include "state/home_widget/contact_info_modal_state.h"
#include "state/home_widget/sale/sale_session.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

Json line(long long variationId, double price, std::optional<double> quantity = 1.0) {
    Json l{{"variationId", variationId}, {"price", price}};
    if (quantity)
        l["quantity"] = *quantity;
    return l;
}

class TotalsPanelStateTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        AppGlobals::userRoles.clear();
        seedSalesCatalogue(*m_reads);
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
        m_cart = Json::array({line(11, 5.5)});
    }
    void TearDown() override {
        m_panels.clear();
        AppGlobals::userRoles.clear();
        PosTest::TearDown();
    }
    // What a sale starts the panel with.
    struct Start {
        std::optional<std::string> service;
        std::optional<double> subTotal; // one line priced at it; none: the cart as it is
        long long contactId = 1;
        std::optional<double> charge;
        std::optional<long long> waiterId;
        std::optional<long long> tableId;
    };
    // A panel on a sale of its own, or on `on` (which keeps its lines and
    // gets the type of service, as when the cashier switches types).
    AmountInputWidgetState& open(Start start, SaleSession* on = nullptr) {
        if (on) {
            on->setService(start.service);
        } else {
            OrderEdit sale;
            sale.cart = start.subTotal ? Json::array({line(11, *start.subTotal)}) : m_cart;
            sale.typeOfServiceId = start.service;
            sale.contactId = start.contactId;
            sale.charge = start.charge;
            sale.waiterId = start.waiterId;
            sale.tableId = start.tableId;
            m_sessions.push_back(
                std::make_unique<SaleSession>(std::move(sale), nullptr, CheckoutRoutine{}, &m_shell));
            on = m_sessions.back().get();
        }
        AmountInputWidgetState::Collaborators with;
        with.reads = m_reads;
        with.shell = &m_shell;
        with.routine = m_checkout.routine();
        with.askPrint = m_print.question();
        m_panels.push_back(std::make_unique<AmountInputWidgetState>(*on, with));
        m_panels.back()->start();
        m_reads->drain();
        return *m_panels.back();
    }
    static Start values(std::optional<std::string> service, std::optional<double> subTotal = std::nullopt,
                        long long contactId = 1) {
        return Start{std::move(service), subTotal, contactId};
    }
    void press(QCoro::Task<void> task) {
        QCoro::connect(std::move(task), &m_context, [] {});
        m_reads->drain();
        FakeTimers::settle();
    }

    std::shared_ptr<FakeSalesReads> m_reads = std::make_shared<FakeSalesReads>();
    RecordingShellEvents m_shell;
    RecordingCheckout m_checkout;
    ScriptedPrintQuestion m_print;
    QObject m_context;
    Json m_cart;
    std::vector<std::unique_ptr<SaleSession>> m_sessions;
    std::vector<std::unique_ptr<AmountInputWidgetState>> m_panels;
};

// Every edit recomputes the total; a field that is not shown (the charge of
// table service) keeps its starting text and still counts.
TEST_F(TotalsPanelStateTest, FinalTotalWhileTypingAndSwitchingTypes) {
    struct Case {
        const char* service;
        double subTotal;
        std::optional<double> startCharge;
        const char* discount;
        const char* type;
        const char* charge; // typed when not null
        const char* shown;
    } cases[] = {
        {"2", 37.3, std::nullopt, "10", "percentage", nullptr, "34.00"},
        {"2", 20, std::nullopt, "25", "fixed", nullptr, "-5.00"},
        {"2", 10.2, std::nullopt, "", "fixed", "3.5", "14.00"},
        {"3", 10, 1.5, "abc", "fixed", nullptr, "11.50"},
        {"2", 19.999995, std::nullopt, "0", "fixed", nullptr, "20.00"},
        {"2", 12, std::nullopt, "1,5", "percentage", "inf", "12.00"},
    };
    for (const Case& c : cases) {
        Start v = values(c.service, c.subTotal);
        v.charge = c.startCharge;
        AmountInputWidgetState& panel = open(v);
        QSignalSpy shown(&panel, &AmountInputWidgetState::finalTotalChanged);
        panel.editDiscount(c.discount);
        panel.chooseDiscountType(c.type);
        if (c.charge)
            panel.editCharge(c.charge);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last().at(0).toString().toStdString(), c.shown) << c.subTotal << " " << c.discount;
    }
    // Switching the discount type back and forth recomputes at once.
    AmountInputWidgetState& panel = open(values("2", 37.3));
    panel.editDiscount("10");
    panel.chooseDiscountType("percentage");
    EXPECT_DOUBLE_EQ(panel.totals().finalTotal, 34.0);
    panel.chooseDiscountType("fixed");
    EXPECT_DOUBLE_EQ(panel.totals().finalTotal, 27.5);
    panel.session().add(ProductAdd{12, 1.0, 2.7});
    EXPECT_DOUBLE_EQ(panel.totals().finalTotal, 30.0) << "a new sub total of the sale counts";
}

// An amount no sale can have is refused at its field as it is typed, and
// the total shown leaves it out as if its field were empty; a discount above
// the total still shows the negative total it gives. Completing stays
// refused, with nothing handed on, until the field is mended.
TEST_F(TotalsPanelStateTest, AmountsNoSaleCanHaveAreRefusedAndLeftOutOfTheTotal) {
    using Field = FinalTotal::Refusal::Field;
    struct Case {
        const char* discount;
        const char* type;
        const char* charge;
        double finalTotal;
        std::optional<Field> refusedAt;
        const char* message;
    } cases[] = {
        {"100", "fixed", "0", -65, Field::discount, "The discount is more than the total."},
        {"36", "fixed", "0.5", -0.5, Field::discount, "The discount is more than the total."},
        {"10000000", "fixed", "0", -9999965, Field::discount, "The discount is more than the total."},
        {"-5", "fixed", "0", 35, Field::discount, "Enter a discount between 0 and 10,000,000."},
        {"-10", "fixed", "2", 37, Field::discount, "Enter a discount between 0 and 10,000,000."},
        {"1e308", "fixed", "1e308", 35, Field::discount, "Enter a discount between 0 and 10,000,000."},
        {"10000000.5", "fixed", "0", 35, Field::discount, "Enter a discount between 0 and 10,000,000."},
        {"101", "percentage", "0", 35, Field::discount, "A percentage discount cannot be above 100."},
        {"-10", "percentage", "0", 35, Field::discount, "Enter a discount between 0 and 10,000,000."},
        {"0", "fixed", "-3", 35, Field::charge, "Enter a charge between 0 and 10,000,000."},
        {"10", "fixed", "-10", 25, Field::charge, "Enter a charge between 0 and 10,000,000."},
        {"5", "percentage", "20000000", 33.5, Field::charge, "Enter a charge between 0 and 10,000,000."},
        // Sound: a whole-cart percentage of 100, a discount equal to the
        // total, a text that is no number (read as 0), the ceiling itself.
        {"100", "percentage", "0", 0, std::nullopt, ""},
        {"35", "fixed", "2", 2, std::nullopt, ""},
        {"abc", "fixed", "xyz", 35, std::nullopt, ""},
        {"0", "fixed", "10000000", 10000035, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.discount) + " " + c.type + " charge " + c.charge);
        AmountInputWidgetState& panel = open(values("2", 35));
        panel.editDiscount(c.discount);
        panel.chooseDiscountType(c.type);
        panel.editCharge(c.charge);
        EXPECT_DOUBLE_EQ(panel.totals().finalTotal, c.finalTotal);
        // Before any press.
        EXPECT_EQ(panel.refusal().has_value(), c.refusedAt.has_value());
        QSignalSpy dialog(&panel, &AmountInputWidgetState::paymentDialogRequested);
        press(panel.payNow());
        press(panel.placeOrder());
        if (c.refusedAt) {
            EXPECT_TRUE(dialog.isEmpty());
            EXPECT_TRUE(m_checkout.maps().empty());
            EXPECT_FALSE(panel.checkoutRunning());
            ASSERT_TRUE(panel.refusal());
            EXPECT_EQ(panel.refusal()->field, *c.refusedAt);
            EXPECT_EQ(panel.refusal()->message, c.message);
            // Mending the field takes the message away and lets the sale on.
            panel.editDiscount("0");
            panel.editCharge("0");
            EXPECT_FALSE(panel.refusal());
            EXPECT_DOUBLE_EQ(panel.totals().finalTotal, 35);
            press(panel.payNow());
            EXPECT_EQ(dialog.size(), 1);
        } else {
            EXPECT_FALSE(panel.refusal());
            EXPECT_EQ(dialog.size(), 1);
        }
        panel.checkoutDismissed();
    }
    // A custom method, refused: no map reaches the routine either way.
    AmountInputWidgetState& custom = open(values("5", 35));
    custom.editDiscount("100");
    press(custom.payNow());
    press(custom.placeOrder());
    EXPECT_TRUE(m_checkout.maps().empty());
}

// A line without a quantity counts 1; one a reopened sale holds as text
// counts as its line shows it.
TEST_F(TotalsPanelStateTest, QuantityCountsALineWithoutOneAsOne) {
    Json reopened = line(14, 1, std::nullopt);
    reopened["quantity"] = "2.0000";
    m_cart = Json::array({line(11, 1, std::nullopt), line(12, 1, std::nullopt), line(13, 1, 2.5), reopened});
    AmountInputWidgetState& panel = open(values("2"));
    EXPECT_EQ(panel.itemCount(), 4u);
    EXPECT_DOUBLE_EQ(panel.quantity(), 6.5);
}

// A selector shows its id only when neither none nor 0 and in its list; the
// id is handed on all the same.
TEST_F(TotalsPanelStateTest, SelectorsShowOnlyListedIdsAndHandAnyOn) {
    WaiterModel waiter;
    waiter.id = 6;
    waiter.firstName = "Omar";
    m_reads->waiters = {waiter};
    TableModel table;
    table.id = 4;
    table.name = "T4";
    m_reads->tables = {table};
    struct Case {
        std::optional<long long> waiterId;
        std::optional<long long> tableId;
        std::optional<size_t> shownWaiter;
        std::optional<size_t> shownTable;
        Json handedWaiter;
        Json handedTable;
    } cases[] = {
        {6, 4, 0u, 0u, 6, 4},
        {9, 0, std::nullopt, std::nullopt, 9, 0},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        Start v = values("3");
        v.waiterId = c.waiterId;
        v.tableId = c.tableId;
        AmountInputWidgetState& panel = open(v);
        EXPECT_EQ(panel.shownWaiter(), c.shownWaiter);
        EXPECT_EQ(panel.shownTable(), c.shownTable);
        const Json map = CheckoutMap::placeOrder(panel.panelValues());
        EXPECT_EQ(map["waiter_id"], c.handedWaiter);
        EXPECT_EQ(map["table_id"], c.handedTable);
    }
}

TEST_F(TotalsPanelStateTest, PayNowOpensTheDialogOrHandsACustomMethodOn) {
    // Types 1 to 3: the dialog, nothing handed on yet.
    AmountInputWidgetState& dine = open(values("3"));
    QSignalSpy dialog(&dine, &AmountInputWidgetState::paymentDialogRequested);
    press(dine.payNow());
    EXPECT_EQ(dialog.size(), 1);
    EXPECT_TRUE(m_checkout.maps().empty());
    dine.checkoutDismissed();

    // No type yet: the saved one (default "2") is read first.
    AmountInputWidgetState& unset = open(values(std::nullopt));
    QSignalSpy unsetDialog(&unset, &AmountInputWidgetState::paymentDialogRequested);
    press(unset.payNow());
    EXPECT_EQ(unsetDialog.size(), 1);
    EXPECT_EQ(unset.typeOfServiceId(), "2");
    unset.checkoutDismissed();

    // A type that names no method ("0") hands nothing on and frees the buttons.
    AmountInputWidgetState& nameless = open(values("0"));
    press(nameless.payNow());
    EXPECT_TRUE(m_checkout.maps().empty());
    EXPECT_FALSE(nameless.checkoutRunning());

    // A custom method: the print question (when asked for) decides "print_invoice".
    Settings::instance().setBool(SettingsKeys::printConfirmAlert, true);
    m_print.answer = false;
    AmountInputWidgetState& custom = open(values("5"));
    custom.editTransactionNo("TX-9");
    press(custom.payNow());
    ASSERT_EQ(m_checkout.maps().size(), 1u);
    EXPECT_EQ(m_print.asked, 1);
    EXPECT_EQ(
        m_checkout.maps()[0],
        R"({"sellId":null,"finalTotal":5.5,"discount":0.0,"discountType":"fixed","serviceCharge":0.0,)"
        R"("selectedVariations":[{"variationId":11,"price":5.5,"quantity":1.0}],"selectedServiceId":"5",)"
        R"("amountReceived":5.5,"change":0.0,"paymentMethod":"custom_pay_2","transaction_no":"TX-9",)"
        R"("locationId":1,"isFrom":"paid","contact_id":1,"descriptions":{},"print_invoice":false})");
}

TEST_F(TotalsPanelStateTest, PlaceOrderRoutes) {
    // Delivery for the walk-in customer: map A at once, no dialog.
    AmountInputWidgetState& walkIn = open(values("1"));
    QSignalSpy walkInDialog(&walkIn, &AmountInputWidgetState::contactInfoRequested);
    press(walkIn.placeOrder());
    ASSERT_EQ(m_checkout.maps().size(), 1u);
    EXPECT_TRUE(walkInDialog.isEmpty());
    const Json a = m_checkout.map(0);
    EXPECT_EQ(a["isFrom"], "place orders");
    EXPECT_TRUE(a["amountReceived"].is_number_integer());
    EXPECT_FALSE(a.contains("shipping_details"));
    m_checkout.finish(0);

    // Delivery for a known customer: the customer-info dialog after its pre-fill.
    AmountInputWidgetState& known = open(values("1", 5.5, 2));
    std::vector<std::string> opened;
    QObject::connect(&known, &AmountInputWidgetState::contactInfoRequested, &m_context,
                     [&opened](ContactInfoModalState* modal) { opened.push_back(modal->contact().name); });
    press(known.placeOrder());
    EXPECT_EQ(opened, std::vector<std::string>{"Fatima Al-Thani"});
    EXPECT_EQ(m_checkout.maps().size(), 1u);
    known.checkoutDismissed();

    // A customer the store does not return: the message, nothing handed on.
    AmountInputWidgetState& unknown = open(values("1", 5.5, 77));
    press(unknown.placeOrder());
    EXPECT_EQ(m_shell.allMessages(), "Contact not found.\n");
    EXPECT_EQ(m_checkout.maps().size(), 1u);
    EXPECT_FALSE(unknown.checkoutRunning());

    // An empty cart: the red message for 2 seconds, whichever button.
    m_cart = Json::array();
    AmountInputWidgetState& empty = open(values("2"));
    press(empty.placeOrder());
    press(empty.payNow());
    ASSERT_EQ(m_shell.messages().size(), 3u);
    EXPECT_EQ(m_shell.messages()[2],
              (RecordingShellEvents::Message{"The Product is Empty!", MessageKind::error, 2000}));
    EXPECT_EQ(m_checkout.maps().size(), 1u);
    EXPECT_FALSE(empty.checkoutRunning());
}

// From a press until the routine it started has ended, both buttons and
// "Clear" refuse presses with the message to wait, also on a panel made
// afterwards for another type of service. A routine that ends with the
// screen still in place (a failure) frees them.
TEST_F(TotalsPanelStateTest, OneCheckoutAtATime) {
    AmountInputWidgetState& panel = open(values("2"));
    press(panel.placeOrder());
    EXPECT_TRUE(panel.session().finishing());
    press(panel.placeOrder());
    press(panel.payNow());
    panel.clear();
    EXPECT_EQ(m_checkout.maps().size(), 1u);
    EXPECT_TRUE(panel.checkoutRunning());
    EXPECT_TRUE(m_shell.steps().empty()) << "no fresh screen under the sale being finished";
    const RecordingShellEvents::Message wait{"Wait until the last sale is finished.", MessageKind::warning};
    EXPECT_EQ(m_shell.messages(), std::vector<RecordingShellEvents::Message>(3, wait));

    AmountInputWidgetState& next = open(values("5"), &panel.session());
    press(next.payNow());
    press(next.placeOrder());
    EXPECT_EQ(m_checkout.maps().size(), 1u) << "a panel of another type shares the guard";
    EXPECT_EQ(m_shell.messages().size(), 5u);

    QSignalSpy freed(&panel, &AmountInputWidgetState::checkoutRunningChanged);
    m_checkout.finish(0);
    EXPECT_FALSE(panel.checkoutRunning());
    ASSERT_EQ(freed.size(), 1);
    press(next.payNow());
    EXPECT_EQ(m_checkout.maps().size(), 2u) << "free again after the routine ended";

    // The payment dialog: guarded while open, free once closed without a hand-off.
    m_checkout.finish(1);
    AmountInputWidgetState& dine = open(values("3"));
    QSignalSpy dialog(&dine, &AmountInputWidgetState::paymentDialogRequested);
    press(dine.payNow());
    EXPECT_FALSE(dine.session().finishing()) << "nothing is finished before Confirm";
    press(dine.payNow());
    EXPECT_EQ(dialog.size(), 1);
    dine.checkoutDismissed();
    press(dine.payNow());
    EXPECT_EQ(dialog.size(), 2);
}

// A press while a product is on its way into the sale (a code scanned just
// before it, its look-up not answered) waits for it: the sale the press
// ends holds the item, also when the cart was empty until then; once no
// add is under way the press acts at once.
TEST_F(TotalsPanelStateTest, APressWaitsForTheProductsOnTheirWay) {
    for (const bool placing : {false, true}) {
        for (const bool emptyBefore : {false, true}) {
            SCOPED_TRACE(std::string(placing ? "Place Order" : "Pay Now") +
                         (emptyBefore ? ", empty cart" : ""));
            m_cart = emptyBefore ? Json::array() : Json::array({line(11, 5.5)});
            const size_t mapsBefore = m_checkout.maps().size();
            AmountInputWidgetState& panel = open(values("5"));
            std::shared_ptr<void> lookUp = panel.session().addUnderWay();
            std::shared_ptr<void> read = panel.session().addUnderWay();
            press(placing ? panel.placeOrder() : panel.payNow());
            EXPECT_EQ(m_checkout.maps().size(), mapsBefore);
            EXPECT_FALSE(panel.checkoutRunning());
            lookUp.reset();
            FakeTimers::settle();
            EXPECT_EQ(m_checkout.maps().size(), mapsBefore) << "one add is still on its way";
            ProductAdd add{31, {}, {}, false};
            add.price = 30.0;
            panel.session().add(add);
            read.reset();
            FakeTimers::settle();
            ASSERT_EQ(m_checkout.maps().size(), mapsBefore + 1);
            std::vector<long long> sold;
            const Json map = m_checkout.map(mapsBefore);
            for (const Json& each : map["selectedVariations"])
                sold.push_back(each["variationId"].get<long long>());
            EXPECT_EQ(sold, emptyBefore ? std::vector<long long>{31} : (std::vector<long long>{11, 31}));
            EXPECT_TRUE(m_shell.messages().empty()) << m_shell.allMessages();
            m_checkout.finish(mapsBefore);
        }
    }
}

TEST_F(TotalsPanelStateTest, ClearOpensAFreshSalesScreen) {
    AmountInputWidgetState& panel = open(values("2"));
    panel.clear();
    ASSERT_EQ(m_shell.steps().size(), 1u);
    EXPECT_EQ(m_shell.steps()[0].move, RecordingShellEvents::Move::replaceWith);
    EXPECT_EQ(m_shell.steps()[0].route.name, RouteNames::homeScreen);
    EXPECT_TRUE(m_shell.steps()[0].route.arguments.is_null());
    EXPECT_TRUE(m_checkout.maps().empty());
}

} // namespace
