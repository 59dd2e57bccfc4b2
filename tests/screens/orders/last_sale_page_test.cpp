/*
 * Checks the page of recent synchronised sales: what it lists, how its search works, which buttons
 * a row has and where they lead. Orders go into the local store first, with an online id if they
 * are to count as synchronised, and the page is then built over them. Navigation and printing are
 * recorded by SaleSeams, so a test reads the requested routes and prints and opens no other
 * screen. Searches and reloads make the rows anew, so a row's widgets are fetched again after each
 * of them.
 */
#include "screens/orders/last_sale_page.h"

#include "api/sell_service.h"
#include "controller/sell_controller.h"
#include "fake_back_office_fixture.h"
#include "fake_timers.h"
#include "helpers/app_globals.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "sale_fixture.h"
#include "screens/home_widget/final_paid_modal.h"
#include "screens/orders/order_sheet.h"
#include "screens/orders/view_order.h"
#include "screens/widgets/delete_password_dialog.h"
#include "state/orders/last_sale_page_state.h"
#include "stored_orders.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Hidden features are global and are cleared after each test. The recorded routes and prints
// belong to the fixture, which outlives the page that writes to them.
class LastSalePageTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        seedSaleCatalogue(2, {});
    }
    void TearDown() override {
        AppGlobals::userRoles.clear();
        BackOfficeTest::TearDown();
    }
    // ASSERT leaves only this helper when the wait times out; the calling test is marked as failed
    // but runs on.
    template <typename Done> static void waitFor(Done done) { ASSERT_TRUE(QTest::qWaitFor(done, 10000)); }
    std::unique_ptr<LastSalePage> page() {
        // The page keeps a pointer to m_seams, so whatever it would navigate to or print ends up
        // there.
        auto shown = std::make_unique<LastSalePage>(nullptr, nullptr, &m_seams);
        shown->resize(1100, 800);
        shown->show();
        waitFor([&] { return !shown->state().isLoading(); });
        return shown;
    }
    // Null when the sale is not among the rows now shown, for instance after a search has filtered
    // it out.
    static QWidget* actionsOf(LastSalePage& page, long long id) {
        return page.table()->findChild<QWidget*>(QString::number(id));
    }
    static QStringList column(const QTableWidget* table, int c) {
        QStringList out;
        for (int r = 0; r < table->rowCount(); ++r)
            out << table->item(r, c)->text();
        return out;
    }

    SaleSeams m_seams;
};

} // namespace

TEST_F(LastSalePageTest, NoSalesNoSearchField) {
    // Stored without an online id, so the store is not empty and yet the page has nothing to list.
    storeOrder(orderSale(1, {orderLine(1, 101, 1, 11)}, 0)); // not synchronised
    auto shown = page();
    EXPECT_FALSE(shown->searchField()->isVisible());
    EXPECT_EQ(shown->findChild<QLabel*>("Message")->text(), "No sales found.");
}

// An error (here: a sale gone before its edit opened) takes the place of the
// table and the search, in red.
TEST_F(LastSalePageTest, AnErrorTakesThePlaceOfTheTable) {
    const long long id = storeOrder(orderSale(2, {orderLine(1, 101, 1, 11)}, 0), 501);
    auto shown = page();
    ASSERT_EQ(shown->table()->rowCount(), 1);
    EXPECT_TRUE(shown->table()->isVisible());

    // The sale is removed behind the page's back and openEdit() is called on the state directly,
    // because the row on screen still offers a sale that no longer exists.
    runTask(SellController().deleteSell(id));
    runTask(shown->state().openEdit(id));
    const QLabel* message = shown->findChild<QLabel*>("Message");
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), "No orders found.");
    EXPECT_EQ(message->styleSheet(), "color: red; font-size: 16pt;");
    EXPECT_FALSE(shown->table()->isVisible());
    EXPECT_FALSE(shown->searchField()->isVisible());
}

// The table, the search as typed, and the buttons of each row.
TEST_F(LastSalePageTest, TableSearchAndRowButtons) {
    std::vector<long long> ids;
    for (int n = 1; n <= 12; ++n) {
        // Each sale has two lines, 2 x 5.125 + 1 x 1 = 11.25, which is three units in all. Sale 12
        // is of type 4 and sale 11 has a capital in its status; the checks below pick out just
        // these two.
        SellModel sell =
            orderSale(n == 12 ? 4 : 2, {orderLine(1, 101, 2, 5.125), orderLine(2, 102, 1, 1)}, 0);
        sell.finalTotal = 11.25;
        sell.status = n == 11 ? "Final" : "final";
        ids.push_back(storeOrder(sell, 500 + n));
    }
    AppGlobals::userRoles = {"last10Sales_reprint"};
    auto shown = page();
    QTableWidget* table = shown->table();
    EXPECT_TRUE(shown->searchField()->isVisible());
    // Twelve are stored and the ten newest are listed, newest first: W00012 down to W00003.
    ASSERT_EQ(table->rowCount(), 10);
    EXPECT_EQ(column(table, 0).first(), "W00012");
    EXPECT_EQ(column(table, 1).first(), "2") << "lines, not quantities";
    EXPECT_EQ(column(table, 2).first(), "11.25");
    // Row 1 is W00011, stored as "Final". The comparison is case-sensitive, so it gets the red of
    // an unfinished sale while row 2, stored as "final", gets green.
    EXPECT_EQ(table->cellWidget(1, 3)->property("colour").toString(), "#f44336") << "\"Final\" is not final";
    EXPECT_EQ(table->cellWidget(2, 3)->property("colour").toString(), "#4caf50");

    QWidget* typeFour = actionsOf(*shown, ids[11]);
    QWidget* typeTwo = actionsOf(*shown, ids[10]);
    ASSERT_TRUE(typeFour && typeTwo);
    // A sale of type 4 is not offered Bill Modify; the type 2 sale beside it is.
    EXPECT_FALSE(typeFour->findChild<QToolButton*>("billModify"));
    for (auto [name, word] : {std::pair{"billModify", "Bill Modify"}, std::pair{"edit", "Edit"},
                              std::pair{"delete", "Delete"}, std::pair{"view", "View"}}) {
        auto* button = typeTwo->findChild<QToolButton*>(name);
        ASSERT_TRUE(button) << name;
        EXPECT_EQ(button->toolTip(), word) << "an icon alone does not say what it does";
    }
    EXPECT_FALSE(typeTwo->findChild<QToolButton*>("reprint")) << "hidden by last10Sales_reprint";

    QTest::keyClicks(shown->searchField(), "W0000");
    // The search covers the whole store, not just the ten rows listed before it: W00001 to W00009
    // match, although the first two of them were not on screen. W00010 to W00012 do not contain
    // "W0000".
    EXPECT_EQ(table->rowCount(), 9);
    EXPECT_EQ(column(table, 0).first(), "W00009");
    shown->searchField()->setText("zzz");
    EXPECT_EQ(table->rowCount(), 0);
    // With no match the rows go but the column headings stay.
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Order ID");

    // The searches have replaced the rows, so this pointer must not be used again; the buttons are
    // looked up by id from here on.
    typeTwo = nullptr;
    shown->searchField()->setText("W00011");
    QTest::mouseClick(actionsOf(*shown, ids[10])->findChild<QToolButton*>("billModify"), Qt::LeftButton);
    waitFor([&] { return shown->findChild<FinalPaidModal*>() != nullptr; });
    EXPECT_TRUE(m_seams.routes().empty()) << "the payment dialog opens over the page";
    EXPECT_TRUE(shown->state().isSettling());
    // Emits the dialog's signal by hand to show that the signal alone, before the dialog closes,
    // ends the settling state.
    emit shown->findChild<FinalPaidModal*>()->dismissed();
    EXPECT_FALSE(shown->state().isSettling()) << "a dialog closed without handing on frees the buttons";
    shown->findChild<FinalPaidModal*>()->close();
    FakeTimers::settle();

    QTest::mouseClick(actionsOf(*shown, ids[10])->findChild<QToolButton*>("edit"), Qt::LeftButton);
    // Reached only if the dismissed payment no longer blocks the row's buttons.
    waitFor([&] { return m_seams.routes().size() == 1u; });
    EXPECT_EQ(m_seams.routes()[0].name, "HomeScreen");
}

// A delete from a searched list: the new load shows every sale, although
// the field still holds its text.
TEST_F(LastSalePageTest, DeleteReloadsTheWholeList) {
    // The dialog checks the typed text against this stored hash, so it has to be set before the
    // delete is confirmed.
    Settings::instance().setHashed(SettingsKeys::deleteDataPassword, "77");
    std::vector<long long> ids;
    std::vector<long long> onlineIds;
    for (int n = 1; n <= 3; ++n) {
        // Creates each sale on the fake back office first, so that the online id stored with the
        // local order is one the fake knows when the DELETE arrives.
        const Json posted = runTask(SellService().createSellAPI(Json{{"sells", {{"invoice_no", "X"}}}}));
        onlineIds.push_back(posted["id"].get<long long>());
        ids.push_back(storeOrder(orderSale(1, {orderLine(1, 101, 1, 11)}, 0), onlineIds.back()));
    }
    auto shown = page();
    shown->searchField()->setText("W00002");
    ASSERT_EQ(shown->table()->rowCount(), 1);
    QTest::mouseClick(actionsOf(*shown, ids[1])->findChild<QToolButton*>("delete"), Qt::LeftButton);
    auto* dialog = shown->findChild<DeletePasswordDialog*>();
    ASSERT_TRUE(dialog);
    dialog->field()->setText("77");
    dialog->findChild<QPushButton*>("Confirm")->click();
    // Three sales less one leaves two. Had the reload kept the search for W00002, the deleted
    // sale, the table would be empty instead.
    waitFor([&] { return shown->table()->rowCount() == 2; });
    EXPECT_EQ(shown->searchField()->text(), "W00002");
    ASSERT_EQ(m_seams.prints().size(), 1u);
    EXPECT_EQ(m_seams.prints()[0].title, " Delete Invoice ");
    // The page's other calls (the bar's register check) may come after it,
    // so the delete is looked for among all requests.
    std::vector<std::string> deletes;
    for (const RecordedRequest& request : m_fake.requests())
        if (request.method == "DELETE")
            deletes.push_back(request.path);
    // Exactly one DELETE, addressed by the online id of the second sale and not by its local id.
    EXPECT_EQ(deletes, std::vector<std::string>{"/connector/api/sell/" + std::to_string(onlineIds[1])});
}
