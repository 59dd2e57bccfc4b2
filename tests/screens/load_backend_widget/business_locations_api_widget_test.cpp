/*
 * Drives the business locations tab with button presses and checks what reaches the store, the
 * settings, the log and the shown messages. The fixture serves two shops and returns a tab once
 * its first reading is over; the load and delete helpers press a button and wait for the matching
 * finished signal. The selected location is kept in the settings, so several tests open a second
 * tab to see what a new reading makes of it. Tests that depend on the store kind ask
 * onSqlServer().
 */
#include "load_tab_fixture.h"

#include "helpers/timers.h"
#include "screens/load_backend_widget/business_locations_api_widget.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/app_input.h"
#include "screens/widgets/delete_password_dialog.h"
#include "state/load_backend_widget/business_locations_api_widget_state.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {

class BusinessLocationsApiWidgetTest : public LoadTabTest {
protected:
    // The base set-up must come first, because both shops are copied from the location it leaves
    // in m_fake. Only id and name change, so North and South share one address.
    void SetUp() override {
        LoadTabTest::SetUp();
        // Two shops, 3 then 5, as a new terminal's first load finds them.
        Json shops = Json::array();
        for (const auto& [id, name] : {std::pair{3, "North"}, std::pair{5, "South"}}) {
            Json shop = m_fake.data()["business_locations"][0];
            shop["id"] = id;
            shop["name"] = name;
            shops.push_back(shop);
        }
        m_fake.data()["business_locations"] = shops;
    }
    // Returns after the first reading, so a test can check the settings straight away. EXPECT_TRUE
    // is used because ASSERT_TRUE cannot stand in a function that returns a value; after a timeout
    // the tab is returned all the same.
    std::unique_ptr<BusinessLocationsApiWidget> open() {
        auto tab = std::make_unique<BusinessLocationsApiWidget>();
        EXPECT_TRUE(waitUntil([&] { return !tab->state()->isLoading(); }));
        return tab;
    }
    // The spy exists before the click, so a load that ends within the click is still recorded.
    // wait() sees only signals that arrive after it starts, hence the second condition. A failed
    // ASSERT_TRUE leaves this helper but not the calling test.
    void load(BusinessLocationsApiWidget& tab) {
        QSignalSpy finished(&tab, &ReferenceApiWidget::loadFinished);
        tab.loadButton()->click();
        ASSERT_TRUE(finished.wait(20000) || !finished.isEmpty());
    }
    // "Delete Sales" pressed; the password dialog, when it comes, answered
    // with `password` (none: cancelled).
    void deleteSales(BusinessLocationsApiWidget& tab, std::optional<std::string> password = kPassword) {
        Settings::instance().setHashed(SettingsKeys::deleteDataPassword, kPassword);
        QSignalSpy finished(&tab, &BusinessLocationsApiWidget::deleteSalesFinished);
        // A press right after the last one is ignored as a double press.
        QTest::qWait(Timers::durations().pressGuardMs + 50);
        tab.deleteSalesButton()->click();
        DeletePasswordDialog* dialog = nullptr;
        // The press may end without a question, for instance when the sales cannot be counted, so
        // the finished signal ends the wait as well as a visible dialog.
        ASSERT_TRUE(waitUntil([&] {
            dialog = shownDialog(tab);
            return dialog || !finished.isEmpty();
        }));
        if (dialog) {
            // Emptied first so that no question from an earlier call remains. The question is
            // recognised by its word wrap; with several such labels the last one would be kept.
            m_question.clear();
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                if (label->wordWrap())
                    m_question = label->text().toStdString();
            // Only the right password or none fits here: a wrong one leaves the dialog open, and
            // the wait for the finished signal at the end would fail.
            if (password) {
                dialog->field()->setText(QString::fromStdString(*password));
                // findChild matches object names, so the dialog's buttons have to carry their
                // titles as object names.
                dialog->findChild<QPushButton*>(BusinessLocationsApiWidgetState::deleteSalesTitle)->click();
            } else {
                dialog->findChild<QPushButton*>("Cancel")->click();
            }
        }
        ASSERT_TRUE(finished.wait(20000) || !finished.isEmpty());
    }
    // The open one: a closed dialog lingers until it is deleted.
    static DeletePasswordDialog* shownDialog(QWidget& tab) {
        for (DeletePasswordDialog* dialog : tab.findChildren<DeletePasswordDialog*>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
    static constexpr const char* kPassword = "5150";
    std::string m_question; // the text of the last password dialog
    // Reads the stored setting and not the tab's state, as the next tab will. An empty optional
    // means that no location is chosen.
    static std::optional<long long> setting() {
        return Settings::instance().getInt(SettingsKeys::selectedLocationId);
    }
    // Finds the row by id and asks the model for its selected role. An id that is not listed also
    // gives false, so a false answer alone does not prove that the card is there.
    static bool drawnSelected(BusinessLocationsApiWidget& tab, long long id) {
        QAbstractItemModel* model = tab.cardView()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(CardListModel::IdRole).toLongLong() == id)
                return index.data(CardListModel::SelectedRole).toBool();
        }
        return false;
    }
    // Every line and payment points at sale 1, however many sales there are. Sales are numbered
    // from W00001, and the fixed zeros keep five digits only up to nine sales.
    void seedSales(int lines, int payments, int sells) {
        for (int i = 0; i < sells; ++i)
            storedRows("INSERT INTO sells (invoice_no) VALUES ('W0000" + std::to_string(i + 1) + "')");
        for (int i = 0; i < lines; ++i)
            storedRows("INSERT INTO product_sell (sell_id) VALUES (1)");
        for (int i = 0; i < payments; ++i)
            storedRows("INSERT INTO payments (sell_id) VALUES (1)");
    }
};
INSTANTIATE_STORE_KINDS(BusinessLocationsApiWidgetTest);

TEST_P(BusinessLocationsApiWidgetTest, AFirstLoadSelectsTheFirstLocationListed) {
    auto tab = open();
    EXPECT_TRUE(tab->isShowingEmptyText());
    EXPECT_EQ(tab->emptyLabel()->text(), "No business locations found.");
    EXPECT_FALSE(tab->isShowingInvoiceSection());
    EXPECT_EQ(setting(), std::nullopt);

    // The empty store left the setting alone; the load stores 3 and 5, and 3 is picked as the
    // first listed.
    load(*tab);
    EXPECT_EQ(setting(), 3);
    EXPECT_TRUE(drawnSelected(*tab, 3));
    EXPECT_FALSE(drawnSelected(*tab, 5));
    const QModelIndex first = tab->cardView()->model()->index(0, 0);
    EXPECT_EQ(first.data(CardListModel::FirstLineRole).toString(), "North");
    EXPECT_EQ(first.data(CardListModel::SecondLineRole).toString(), "Doha, Doha, Qatar");
    EXPECT_TRUE(tab->isShowingInvoiceSection());
}

TEST_P(BusinessLocationsApiWidgetTest, EveryReadingSettlesTheSelectedLocation) {
    // The temporary tab lives until the load is over; the stored shops 3 and 5 remain for the
    // cases.
    load(*open());
    struct Case {
        std::optional<long long> before;
        long long after;
    };
    // A missing id and the unknown 9 both fall to 3, the first shop; 5 and 3 are stored, so they
    // stay.
    for (const Case& c : {Case{std::nullopt, 3}, Case{9, 3}, Case{5, 5}, Case{3, 3}}) {
        if (c.before)
            Settings::instance().setInt(SettingsKeys::selectedLocationId, *c.before);
        else
            Settings::instance().remove(SettingsKeys::selectedLocationId);
        auto tab = open();
        EXPECT_EQ(setting(), c.after) << c.before.value_or(-1);
        EXPECT_EQ(tab->state()->selectedId(), c.after);
    }

    // With nothing stored the setting is left as it is, even an unknown id.
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 5);
    auto tab = open();
    tab->deleteButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !tab->state()->isLoading(); }));
    EXPECT_TRUE(tab->isShowingEmptyText());
    EXPECT_FALSE(tab->isShowingInvoiceSection());
    EXPECT_EQ(setting(), 5);
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 9);
    open();
    EXPECT_EQ(setting(), 9);
}

TEST_P(BusinessLocationsApiWidgetTest, ATapChoosesALocationAndATapOnTheChosenOneDropsIt) {
    auto tab = open();
    load(*tab);
    tab->resize(800, 600);
    tab->show();
    QListView* view = tab->cardView();
    auto tap = [&](int row) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 0)).center());
    };
    // Row 1 is South, id 5. The load chose 3, so this tap moves the choice to 5, and the next one
    // clears it without going back to 3.
    tap(1);
    EXPECT_EQ(setting(), 5);
    EXPECT_TRUE(drawnSelected(*tab, 5));
    EXPECT_TRUE(m_log.contains("✅ Selected Location ID: 5"));
    tap(1);
    EXPECT_EQ(setting(), std::nullopt);
    EXPECT_FALSE(drawnSelected(*tab, 5));
    EXPECT_FALSE(drawnSelected(*tab, 3));
    EXPECT_TRUE(m_log.contains("✅ Location unselected"));

    // The next reading selects the first location again.
    open();
    EXPECT_EQ(setting(), 3);
}

TEST_P(BusinessLocationsApiWidgetTest, SaveStoresTheInvoiceNumberAsTypedAndAnEmptyFieldNothing) {
    Settings::instance().setString(SettingsKeys::defaultInvoiceNumber, "W00007");
    auto tab = open();
    load(*tab);
    EXPECT_EQ(tab->invoiceField()->text(), "W00007");

    tab->invoiceField()->setText(" A12 ");
    tab->saveButton()->click();
    EXPECT_EQ(Settings::instance().getString(SettingsKeys::defaultInvoiceNumber), " A12 ");
    ASSERT_EQ(m_shell.messages().size(), 1u);
    EXPECT_EQ(m_shell.messages()[0].text, "Default invoice number saved!");
    EXPECT_EQ(m_shell.messages()[0].kind, MessageKind::success);

    // An empty field is neither stored nor told: the old number and the message count of 1 both
    // stay.
    auto other = open();
    other->invoiceField()->clear();
    other->saveButton()->click();
    EXPECT_EQ(Settings::instance().getString(SettingsKeys::defaultInvoiceNumber), " A12 ");
    EXPECT_EQ(m_shell.messages().size(), 1u);
}

TEST_P(BusinessLocationsApiWidgetTest, DeleteSalesEmptiesTheThreeTablesWhateverIsAlreadyEmpty) {
    struct Case {
        int lines, payments, sells;
    };
    // Suspended orders have lines but no payments; a table that holds
    // nothing must not leave headers behind.
    for (const Case& c : {Case{2, 2, 1}, Case{1, 0, 1}, Case{0, 0, 1}, Case{0, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.lines) + "/" + std::to_string(c.payments) + "/" +
                     std::to_string(c.sells));
        seedSales(c.lines, c.payments, c.sells);
        // The earlier case logged the same lines, so they must go before this one is judged.
        m_log.clear();
        auto tab = open();
        deleteSales(*tab);
        EXPECT_EQ(countOf("product_sell"), 0);
        EXPECT_EQ(countOf("payments"), 0);
        EXPECT_EQ(countOf("sells"), 0);
        EXPECT_EQ(linesAmong({"✅ All records deleted from product_sell.",
                              "✅ All records deleted from payments.", "✅ All records deleted from sells."}),
                  (std::vector<std::string>{"✅ All records deleted from product_sell.",
                                            "✅ All records deleted from payments.",
                                            "✅ All records deleted from sells."}));
        EXPECT_FALSE(tab->state()->isLoading());
        EXPECT_TRUE(m_shell.messages().empty()) << m_shell.allMessages();
    }
}

TEST_P(BusinessLocationsApiWidgetTest, AFailingDeleteStopsTheSalesDeleteAndIsShown) {
    // Tables are emptied in the order product_sell, payments, sells. The 2 lines are gone before
    // payments fails, they are not brought back, and the 1 sale is not reached.
    seedSales(2, 1, 1);
    // The payments table is gone, so its statement fails.
    if (onSqlServer())
        standInSqlite(mssql().standIn(), "DROP TABLE payments");
    else
        execSql("DROP TABLE payments");
    auto tab = open();
    deleteSales(*tab);
    EXPECT_EQ(countOf("product_sell"), 0);
    EXPECT_EQ(countOf("sells"), 1) << "the tables after the failure are not touched";
    EXPECT_TRUE(m_log.contains("❌ Failed to delete from payments."));
    EXPECT_FALSE(m_log.contains("✅ All records deleted from sells."));
    ASSERT_EQ(m_shell.messages().size(), 1u);
    // rfind() from position 0 matches only at the start, so the store's own wording after the
    // prefix may vary.
    EXPECT_EQ(m_shell.messages()[0].text.rfind(
                  "❌ Failed to delete from payments. ❌ Error while deleting data: ", 0),
              0u)
        << m_shell.messages()[0].text;
    EXPECT_EQ(m_shell.messages()[0].kind, MessageKind::error);
}

TEST_P(BusinessLocationsApiWidgetTest, SalesStayWhenSqlServerIsNotConnected) {
    if (!onSqlServer())
        GTEST_SKIP() << "SQL Server only";
    seedSales(1, 1, 1);
    // Cut after seeding. countOf() still sees the rows, so the checks do not need the link the tab
    // has lost.
    mssql().disconnect();
    auto tab = open();
    deleteSales(*tab);
    EXPECT_EQ(countOf("product_sell"), 1);
    EXPECT_EQ(countOf("sells"), 1);
    ASSERT_EQ(m_shell.messages().size(), 1u);
    EXPECT_EQ(m_shell.messages()[0].text,
              "❌ The sales could not be counted, so none are deleted: ❌ Not connected to the database.");
}

// Before anything goes, the dialog names the tables and counts the sales,
// those the back office does not have apart; only the delete-data password
// deletes them.
TEST_P(BusinessLocationsApiWidgetTest, DeleteSalesAsksWithTheCountsBehindThePassword) {
    // W00002 and W00004 lack the sync mark, which makes the 2 sales not synchronised. W00005 has a
    // deletion date and is left out of the question, so it says 4 and not 5, but its row goes with
    // the rest.
    storedRows("INSERT INTO sells (invoice_no, is_sync) VALUES ('W00001', 1)");
    storedRows("INSERT INTO sells (invoice_no, is_sync) VALUES ('W00002', 0)");
    storedRows("INSERT INTO sells (invoice_no, is_sync) VALUES ('W00003', 1)");
    storedRows("INSERT INTO sells (invoice_no) VALUES ('W00004')");
    storedRows("INSERT INTO sells (invoice_no, is_sync, deleted_at) VALUES ('W00005', 0, '2026-01-01')");
    storedRows("INSERT INTO payments (sell_id) VALUES (2)");
    auto tab = open();

    for (const std::optional<std::string>& answer : {std::optional<std::string>("0000"), std::optional<std::string>()}) {
        SCOPED_TRACE(answer.value_or("cancelled"));
        if (answer) {
            // A wrong password keeps the dialog open; it is then cancelled.
            Settings::instance().setHashed(SettingsKeys::deleteDataPassword, kPassword);
            // The steps are done by hand here, as deleteSales() expects the run to finish after
            // the entry.
            QSignalSpy finished(tab.get(), &BusinessLocationsApiWidget::deleteSalesFinished);
            tab->deleteSalesButton()->click();
            DeletePasswordDialog* dialog = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog(*tab)) != nullptr; }));
            dialog->field()->setText(QString::fromStdString(*answer));
            dialog->findChild<QPushButton*>(BusinessLocationsApiWidgetState::deleteSalesTitle)->click();
            // Nothing may finish within 300 ms; a run ended by the wrong entry would show up here.
            EXPECT_FALSE(waitUntil([&] { return !finished.isEmpty(); }, 300)) << "still asking";
            dialog->findChild<QPushButton*>("Cancel")->click();
            ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));
        } else {
            deleteSales(*tab, std::nullopt);
        }
        EXPECT_EQ(countOf("sells"), 5);
        EXPECT_EQ(countOf("payments"), 1);
    }

    deleteSales(*tab);
    EXPECT_EQ(m_question,
              "This deletes every stored sale with its lines and payments (the tables sells, product_sell and "
              "payments): 4 sales.\n2 sales are not synchronised: the back office does not have them, and they "
              "are lost for good.");
    EXPECT_EQ(countOf("sells"), 0);
    EXPECT_EQ(countOf("payments"), 0);
    ASSERT_EQ(m_shell.messages().size(), 1u) << m_shell.allMessages();
    EXPECT_EQ(m_shell.messages()[0].text, "Incorrect password.") << "only the wrong entry was told";
}

TEST(DeleteSalesText, CountsInWords) {
    const std::string head = "This deletes every stored sale with its lines and payments (the tables sells, "
                             "product_sell and payments): ";
    // The pair is the number of sales and how many of them are not synchronised. With 0 sales
    // there is no second line; {2, 1} gives 2 sales and the singular for the 1 that would be lost.
    EXPECT_EQ(BusinessLocationsApiWidgetState::deleteSalesText({0, 0}), head + "0 sales.");
    EXPECT_EQ(BusinessLocationsApiWidgetState::deleteSalesText({1, 0}), head + "1 sale.\nIt is on the back office.");
    EXPECT_EQ(BusinessLocationsApiWidgetState::deleteSalesText({3, 0}),
              head + "3 sales.\nAll of them are on the back office.");
    EXPECT_EQ(BusinessLocationsApiWidgetState::deleteSalesText({2, 1}),
              head + "2 sales.\n1 sale is not synchronised: the back office does not have it, and it is lost for "
                     "good.");
}

} // namespace
