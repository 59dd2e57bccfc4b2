#include "screens/home_widget/home_screen.h"

#include "fake_sales_reads.h"
#include "helpers/app_globals.h"
#include "recording_shell_events.h"
#include "screens/home_widget/cart_line_widget.h"
#include "screens/home_widget/filter_widget.h"
#include "screens/home_widget/line_edit_dialog.h"
#include "screens/home_widget/payment_setup_widget.h"
#include "screens/home_widget/product_list_widget.h"
#include "screens/home_widget/product_show_widget.h"
#include "screens/home_widget/stand_ins.h"
#include "shell_fixture.h"
#include "state/home_widget/home_screen_state.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class HomeScreenTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        seedSalesCatalogue(*m_reads);
        ShellEvents::install(&m_shell);
    }
    void TearDown() override {
        ShellEvents::uninstall(&m_shell);
        ShellTest::TearDown();
    }
    HomeScreen* open(std::optional<Json> orderEditMap = std::nullopt) {
        auto* screen = own(new HomeScreen(std::move(orderEditMap), m_reads));
        screen->resize(1200, 800);
        screen->show();
        screen->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen));
        settle();
        return screen;
    }
    void settle() {
        m_reads->drain();
        FakeSalesReads::settle();
        m_reads->drain();
    }
    template <typename W> W* child(QWidget* parent, const char* name) { return parent->findChild<W*>(name); }

    std::shared_ptr<FakeSalesReads> m_reads = std::make_shared<FakeSalesReads>();
    RecordingShellEvents m_shell;
};

Json threeLineSale() {
    return Json{{"id", "42"},
                {"products", Json::array({Json{{"variationId", 11},
                                               {"price", 5.5},
                                               {"quantity", 1.0},
                                               {"description", "no sugar"},
                                               {"discount", 0.5},
                                               {"discount_type", "fixed"}},
                                          Json{{"variationId", 21}, {"price", 20.0}, {"quantity", 1.0}},
                                          Json{{"variationId", 31}, {"price", 30.0}, {"quantity", 2.0}}})},
                {"types_of_service_id", "3"},
                {"contact_id", 2},
                {"res_table_id", 4},
                {"res_waiter_id", 6},
                {"discount_amount", 10.0},
                {"discount_type", "percentage"},
                {"charge", 1.5},
                {"payments", Json::array()}};
}

TEST_F(HomeScreenTest, SearchBoxHasTheFocusAndShortcutsWorkFromAnyField) {
    HomeScreen* screen = open();
    QLineEdit* search = screen->productPane()->filter()->searchBox();
    ASSERT_TRUE(search);
    EXPECT_EQ(QApplication::focusWidget(), search);
    QTest::keyClick(search, Qt::Key_L, Qt::ControlModifier);
    auto* customer = child<QLineEdit>(screen, "SearchContacts");
    customer->setFocus();
    QTest::keyClick(customer, Qt::Key_S, Qt::ControlModifier);
    // The first is the top bar's own: no business location is chosen here.
    EXPECT_EQ(m_shell.routes(), (std::vector<Route>{{RouteNames::loadBackendDataScreen, nullptr,
                                                     RouteNames::loadBackendRouteName},
                                                    {RouteNames::loadBackendDataScreen, nullptr},
                                                    {RouteNames::settingsScreen, nullptr}}));
    EXPECT_TRUE(search->text().isEmpty()); // the shortcut typed nothing
}

TEST_F(HomeScreenTest, HiddenKeysRemoveTheirParts) {
    struct Case {
        const char* key;
        const char* absent;
    };
    for (const Case& c : {Case{"search", "SearchProducts"}, Case{"categories", "categories"},
                          Case{"categoriesSearchOptional", "HideCategories"}}) {
        AppGlobals::userRoles = {c.key};
        HomeScreen* screen = open();
        EXPECT_FALSE(screen->findChild<QWidget*>(c.absent)) << c.key;
        for (const char* other : {"SearchProducts", "categories", "HideCategories"}) {
            if (std::string(other) != c.absent) {
                EXPECT_TRUE(screen->findChild<QWidget*>(other)) << c.key << " hid " << other;
            }
        }
        delete screen;
    }
}

TEST_F(HomeScreenTest, TypedCodeAddsALineAndTheSubTotal) {
    HomeScreen* screen = open();
    EXPECT_TRUE(child<QLabel>(screen, "NoProductsSelected")->isVisible());
    QTest::keyClicks(screen->productPane()->filter()->searchBox(), "9900123002000");
    settle();
    ASSERT_EQ(screen->state().cart().size(), 1u);
    EXPECT_FALSE(child<QLabel>(screen, "NoProductsSelected")->isVisible());
    auto* line = child<CartLineWidget>(screen, "CartLine0");
    ASSERT_TRUE(line);
    EXPECT_EQ(child<QLineEdit>(line, "Quantity")->text(), "2.0");
    EXPECT_EQ(screen->paymentPane()->subTotal(), 11.0);
    EXPECT_EQ(child<QLabel>(screen, "SubTotal")->text(), "﷼ 11.00");
}

TEST_F(HomeScreenTest, AddProductDialogOpensOnceAndNeverWhenHidden) {
    HomeScreen* screen = open();
    QTest::keyClicks(screen->productPane()->filter()->searchBox(), "zzz");
    settle();
    auto dialogs = screen->findChildren<AddProductModalWidget*>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0]->initialSku(), "z");
    delete screen;

    AppGlobals::userRoles = {"addNewProduct"};
    screen = open();
    QTest::keyClicks(screen->productPane()->filter()->searchBox(), "zzz");
    settle();
    EXPECT_TRUE(screen->findChildren<AddProductModalWidget*>().isEmpty());
}

TEST_F(HomeScreenTest, ReopenedSaleShowsItsLinesAndHandsItsValuesToThePaymentPane) {
    HomeScreen* screen = open(threeLineSale());
    auto* first = child<CartLineWidget>(screen, "CartLine0");
    ASSERT_TRUE(first);
    EXPECT_EQ(child<QLabel>(first, "StruckPrice")->text(), "5.50");
    EXPECT_EQ(child<QLabel>(first, "DiscountedPrice")->text(), "5.00");
    EXPECT_EQ(child<QLabel>(first, "LineDescription")->text(), "no sugar");
    const OrderEdit& received = screen->paymentPane()->received();
    EXPECT_EQ(received.saleId, "42");
    EXPECT_EQ(received.typeOfServiceId, "3");
    EXPECT_EQ(received.contactId, 2);
    EXPECT_EQ(received.tableId, 4);
    EXPECT_EQ(received.waiterId, 6);
    EXPECT_EQ(received.discountAmount, 10.0);
    EXPECT_EQ(received.discountType, "percentage");
    EXPECT_EQ(received.charge, 1.5);
    ASSERT_TRUE(received.payments);
    EXPECT_EQ(screen->paymentPane()->subTotal(), 5.0 + 20.0 + 60.0);
    EXPECT_EQ(child<QLineEdit>(screen, "SearchContacts")->text(), "Fatima Al-Thani");
    auto* dineIn = child<QPushButton>(screen, "Dine In");
    ASSERT_TRUE(dineIn);
    EXPECT_TRUE(dineIn->isChecked());
}

TEST_F(HomeScreenTest, DeleteInTheMiddleKeepsTheOtherLinesAndTheDialogFindsItsLine) {
    HomeScreen* screen = open(threeLineSale());
    auto* last = child<CartLineWidget>(screen, "CartLine2");
    ASSERT_TRUE(last);
    auto* unit = child<QWidget>(last, "Unit");
    ASSERT_TRUE(unit);
    child<QLineEdit>(last, "Price")->setText("31.0"); // shown, not yet committed
    QTest::mouseClick(child<QPushButton>(child<CartLineWidget>(screen, "CartLine1"), "Delete"),
                      Qt::LeftButton);
    settle();
    ASSERT_EQ(screen->state().cart().size(), 2u);
    EXPECT_EQ(child<CartLineWidget>(screen, "CartLine1"), last); // the same display, moved up
    EXPECT_EQ(child<QLineEdit>(last, "Price")->text(), "31.0");
    EXPECT_EQ(child<QWidget>(last, "Unit"), unit);

    QTest::mouseClick(child<QPushButton>(last, "LineName"), Qt::LeftButton);
    auto* dialog = screen->findChild<LineEditDialog*>();
    ASSERT_TRUE(dialog);
    child<QPlainTextEdit>(dialog, "Description")->setPlainText("extra rice");
    dialog->accept();
    settle();
    EXPECT_EQ(screen->state().cart()[1]["variationId"], 31);
    EXPECT_EQ(screen->state().cart()[1]["description"], "extra rice");
    EXPECT_FALSE(screen->state().cart()[0].contains("description") &&
                 screen->state().cart()[0]["description"] == "extra rice");
}

} // namespace
