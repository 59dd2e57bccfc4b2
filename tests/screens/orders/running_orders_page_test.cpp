/*
 * Checks the cards of running orders: their texts, buttons and elapsed-time badge, and the payment
 * dialog and sheets they open. A fake clock and fake timers drive the badge, so its text can be
 * checked to the second with no real waiting. Orders are stored first, the clock is moved on if a
 * test needs an older sale, and then the page is built. Routes and prints are recorded by
 * SaleSeams and not carried out.
 */
#include "screens/orders/running_orders_page.h"

#include "controller/sell_controller.h"
#include "controller/type_of_service_controller.h"
#include "fake_back_office_fixture.h"
#include "fake_timers.h"
#include "helpers/app_globals.h"
#include "sale_fixture.h"
#include "screens/home_widget/final_paid_modal.h"
#include "screens/orders/order_sheet.h"
#include "screens/orders/running_order_card.h"
#include "screens/orders/shipping_status_sheet.h"
#include "screens/orders/view_order.h"
#include "state/orders/running_orders_page_state.h"
#include "stored_orders.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The clock is put in place before the catalogue and the orders are stored, so that the page and
// the stored times go by the same fake time.
class RunningOrdersPageTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        Clock::setInstance(&m_clock);
        seedSaleCatalogue(2, {});
    }
    void TearDown() override {
        AppGlobals::userRoles.clear();
        BackOfficeTest::TearDown();
    }
    // A timeout ends only this helper, not the test that called it, though the test still counts
    // as failed.
    template <typename Done> static void waitFor(Done done) { ASSERT_TRUE(QTest::qWaitFor(done, 10000)); }
    // The page with its cards and names read.
    std::unique_ptr<RunningOrdersPage> page() {
        auto shown = std::make_unique<RunningOrdersPage>(nullptr, nullptr, &m_seams);
        shown->resize(1100, 800);
        shown->show();
        waitFor([&] { return !shown->state().isLoading(); });
        // The end of loading is not the end of all the work the page started, so what is still
        // queued is run before the page is handed out.
        FakeTimers::settle();
        return shown;
    }
    // Cards are named by the sale's local id; null if that sale has no card.
    RunningOrderCard* card(RunningOrdersPage& page, long long id) {
        return page.findChild<RunningOrderCard*>(QString::number(id));
    }

    // Declared before the timers, since members are built in order and m_timers takes this clock.
    // The fixed noon start leaves the tests clear of midnight.
    FakeClock m_clock{DateTime::fromLocal(2026, 5, 1, 12, 0, 0)};
    FakeTimers m_timers{m_clock};
    SaleSeams m_seams;
};

} // namespace

TEST_F(RunningOrdersPageTest, EmptyStoreSaysSo) {
    auto shown = page();
    EXPECT_TRUE(shown->findChild<QLabel*>("Message")->isVisible());
    EXPECT_EQ(shown->findChild<QLabel*>("Message")->text(), "No running orders found.");
    EXPECT_TRUE(shown->cards().empty());
}

// An error (here: a sale gone before its edit opened) takes the place of the
// cards, in red, until the next load.
TEST_F(RunningOrdersPageTest, AnErrorTakesThePlaceOfTheCards) {
    const long long id = storeOrder(orderSale(3, {orderLine(1, 101, 1, 11)}));
    auto shown = page();
    ASSERT_EQ(shown->cards().size(), 1u);
    EXPECT_TRUE(shown->cards().front()->isVisible());
    EXPECT_FALSE(shown->findChild<QLabel*>("Message")->isVisible());

    // Deletes the sale after its card was built, so the edit starts from a card whose sale is
    // gone.
    runTask(SellController().deleteSell(id));
    runTask(shown->state().openEdit(id));
    const QLabel* message = shown->findChild<QLabel*>("Message");
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), "No orders found.");
    EXPECT_EQ(message->styleSheet(), "color: red;");
    // The card is hidden, not removed: cards() still holds it, and front() would not be valid on
    // an empty list.
    EXPECT_FALSE(shown->cards().front()->isVisible());
}

// Cards by local id with their buttons; the badge starts at 00:00:00 and
// shows the time since the sale from its first tick on.
TEST_F(RunningOrdersPageTest, CardsButtonsAndBadge) {
    const long long first = storeOrder(orderSale(3, {orderLine(1, 101, 1, 11)}));
    const long long second = storeOrder(orderSale(4, {orderLine(2, 102, 1, 12.5)}));
    // A sale without a creation time has nothing to count from, so its card must do without a
    // badge.
    execSql("UPDATE sells SET created_at = NULL WHERE id = " + std::to_string(second));
    TypeOfService dineIn;
    // Matches the type 3 given to the first order, and is where the "Dine In" on its card comes
    // from.
    dineIn.id = 3;
    dineIn.name = "Dine In";
    runTask(TypeOfServiceController().addTypeOfService(dineIn));
    AppGlobals::userRoles = {"runningOrder_billSettle"};
    // Ten minutes in microseconds, added after the orders were stored, so the first sale is ten
    // minutes old when the page opens.
    m_clock.advanceMicros(10LL * 60 * 1000000);
    auto shown = page();
    ASSERT_EQ(shown->cards().size(), 2u);

    RunningOrderCard* timed = card(*shown, first);
    ASSERT_TRUE(timed);
    EXPECT_FALSE(timed->findChild<QToolButton*>("edit")) << "hidden by runningOrder_billSettle";
    for (auto [name, word] :
         {std::pair{"quickPay", "Pay"}, std::pair{"delete", "Delete"}, std::pair{"view", "View"}}) {
        auto* button = timed->findChild<QToolButton*>(name);
        ASSERT_TRUE(button) << name;
        EXPECT_EQ(button->toolTip(), word) << "an icon alone does not say what it does";
    }
    EXPECT_EQ(timed->findChild<QLabel*>("Invoice")->text(), "#W00001");
    EXPECT_EQ(timed->findChild<QLabel*>("Total")->text(), "Total: ﷼ 11.00");
    // The service names are read apart from the cards, so the end of loading in page() does not
    // promise that they have arrived.
    waitFor([&] { return shown->state().namesRead() == 3; });
    EXPECT_EQ(timed->findChild<QLabel*>("Services")->text(), "Services: Dine In")
        << "whether the name arrived before or after the cards";
    ASSERT_TRUE(timed->badge());
    // Still zero although the sale is ten minutes old: the badge works out the time on its first
    // tick, not when the card is built.
    EXPECT_EQ(timed->badge()->text(), "00:00:00");
    EXPECT_EQ(timed->badge()->property("colour").toString(), "green");
    // At 999 ms the one-second timer has not fired yet. One more millisecond makes it tick, and
    // the badge jumps to the sale's true age: 10 minutes plus 1 second, 00:10:01, which is already
    // orange.
    m_timers.advance(999);
    EXPECT_EQ(timed->badge()->text(), "00:00:00");
    m_timers.advance(1);
    EXPECT_EQ(timed->badge()->text(), "00:10:01");
    EXPECT_EQ(timed->badge()->property("colour").toString(), "orange");
    // Five more minutes make 15 minutes and 1 second, which is past the step to red.
    m_timers.advance(5 * 60 * 1000);
    EXPECT_EQ(timed->badge()->property("colour").toString(), "red");

    RunningOrderCard* untimed = card(*shown, second);
    ASSERT_TRUE(untimed);
    EXPECT_FALSE(untimed->badge());
    EXPECT_FALSE(untimed->findChild<QLabel*>("Invoice"));
}

TEST_F(RunningOrdersPageTest, CardClickOpensTheShippingSheetButtonsDoNot) {
    const long long id = storeOrder(orderSale(1, {orderLine(1, 101, 1, 11)}));
    auto shown = page();
    RunningOrderCard* target = card(*shown, id);
    ASSERT_TRUE(target);
    QTest::mouseClick(target->findChild<QToolButton*>("quickPay"), Qt::LeftButton);
    // Checked right after the press: the click on the button must not also reach the card beneath
    // it, whose own click opens this sheet.
    EXPECT_FALSE(shown->findChild<ShippingStatusSheet*>());
    waitFor([&] { return shown->findChild<FinalPaidModal*>() != nullptr; });
    EXPECT_TRUE(m_seams.routes().empty()) << "the payment dialog opens over the page";
    EXPECT_TRUE(shown->state().isSettling());
    // Only the signal is sent here; the dialog is still open, so it is the signal that must end
    // the settling state.
    emit shown->findChild<FinalPaidModal*>()->dismissed();
    EXPECT_FALSE(shown->state().isSettling()) << "a dialog closed without handing on frees the buttons";
    shown->findChild<FinalPaidModal*>()->close();
    FakeTimers::settle();

    // Close to the card's top left corner, so that the click lands on the card itself and not on
    // one of its buttons.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
    auto* sheet = shown->findChild<ShippingStatusSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->statusBox()->currentText(), "Ordered");
    EXPECT_EQ(sheet->statusBox()->count(), 5);
    // No one is chosen beforehand: -1 is Qt's index for an empty choice.
    EXPECT_EQ(sheet->staffBox()->currentIndex(), -1);
}

TEST_F(RunningOrdersPageTest, ViewSheetPrintsTheLoadedSale) {
    const long long id = storeOrder(orderSale(2, {orderLine(1, 101, 2, 11)}));
    AppGlobals::userRoles = {"runningOrder_customerCopy"};
    auto shown = page();
    QTest::mouseClick(card(*shown, id)->findChild<QToolButton*>("view"), Qt::LeftButton);
    // Searched from the window, because the sheet is laid over the whole window and need not be a
    // child of the page.
    auto* sheet = shown->window()->findChild<OrderSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->panel()->height(), OrderSheet::height);
    auto* view = sheet->findChild<ViewOrder*>();
    ASSERT_TRUE(view);
    // The sheet opens before its sale has been read. The reprint uses the loaded sale, so it is
    // pressed only once the line is in the table.
    waitFor([&] { return view->findChild<QTableWidget*>("Lines")->rowCount() == 1; });
    EXPECT_FALSE(sheet->findChild<QPushButton*>("Customer Copy"));
    QPushButton* reprint = sheet->findChild<QPushButton*>("Reprint");
    ASSERT_TRUE(reprint);
    reprint->click();
    waitFor([&] { return m_seams.prints().size() == 1; });
    EXPECT_EQ(m_seams.prints()[0].title, " Reprint ");
    // One product line, although its quantity is 2.
    EXPECT_EQ(m_seams.prints()[0].payload["sells"]["products"].size(), 1u);
    EXPECT_TRUE(sheet->isVisible()) << "the sheet stays open";
    sheet->close();
}
