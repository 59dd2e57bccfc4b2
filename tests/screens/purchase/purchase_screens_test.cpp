/*
 * Drives the purchase list page and the add-purchase screen through real widgets looked up by
 * object name, against a scripted back office. The fixture signs in, installs a recording shell,
 * stores one location and scripts a product with three variations before a test body runs. Screens
 * live on the test's stack, so they are gone before TearDown uninstalls the shell. Lists arrive
 * asynchronously, so the tests wait for a visible effect before they read cells.
 */
#include "controller/business_location_controller.h"
#include "fake_back_office_fixture.h"
#include "fake_date_time_picker.h"
#include "recording_shell_events.h"
#include "screens/purchase/add_purchase_screen.h"
#include "screens/purchase/purchase_management_page.h"
#include "screens/widgets/paged_table.h"
#include "state/purchase/add_purchase_screen_state.h"
#include "state/purchase/purchase_management_page_state.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

class PurchaseScreensTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        ShellEvents::install(&m_shell);
        BusinessLocation location;
        location.id = 1;
        location.name = "Main";
        // Stored before a screen is built, so the add screen finds exactly one location to settle
        // on.
        runTask(BusinessLocationController().addBusinessLocation(location));
        // Three variations of one product.
        m_fake.script("GET", "/public/connector/api/product", FakeReply::json(200, Json::parse(R"({"data": [
          {"id": 5, "name": "Water", "product_variations": [{"is_dummy": 0, "variations": [
             {"id": 51, "name": "Small", "sell_price_inc_tax": "1.0000"},
             {"id": 52, "name": "Medium", "sell_price_inc_tax": "1.5000"},
             {"id": 53, "name": "Large", "sell_price_inc_tax": "2.0000"}]}]}]})")));
    }
    void TearDown() override {
        ShellEvents::uninstall(&m_shell);
        BackOfficeTest::TearDown();
    }

    // Searches and taps the suggestion at the index.
    static void pick(AddPurchaseScreen& screen, int index) {
        // The index follows the scripted order: 0 is Small at 1.00, 1 is Medium at 1.50, 2 is
        // Large at 2.00.
        auto* search = screen.findChild<QLineEdit*>("Search products");
        search->clear();
        QTest::keyClicks(search, "wat");
        auto* list = screen.findChild<QListWidget*>("Suggestions");
        // A timeout here fails the test but returns from this helper alone; the calling test body
        // carries on.
        ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isHidden() && list->count() > 0; }));
        // Emits the list's signal directly, so the pick depends on neither item geometry nor a
        // real mouse event.
        emit list->itemClicked(list->item(index));
    }

    RecordingShellEvents m_shell;
    FakeDateTimePicker m_picker;
};

TEST_F(PurchaseScreensTest, ListShowsChipsAsReceived) {
    // The record must change before the page exists, because the page loads its rows from this
    // data.
    m_fake.data()["purchases"][0]["status"] = "Received";
    // Upper case on purpose: the chip colour below is expected whatever the casing of the received
    // status.
    m_fake.data()["purchases"][0]["payment_status"] = "PARTIAL";
    PurchaseManagementPage page;
    QTableWidget* table = page.pagedTable()->table();
    ASSERT_TRUE(QTest::qWaitFor([table] { return table->rowCount() == 1; }));
    EXPECT_EQ(table->item(0, 1)->text(), "Doha Supplies W.L.L.");
    EXPECT_EQ(table->item(0, 2)->text(), "11/1/2024");
    EXPECT_EQ(table->item(0, 3)->text(), "$300.00");
    auto* status = page.findChild<QLabel*>("Status 0");
    EXPECT_EQ(status->text(), "Received");
    EXPECT_EQ(status->property("chipColour").value<QColor>(), QColor(0xFF4CAF50));
    EXPECT_EQ(page.findChild<QLabel*>("Payment 0")->property("chipColour").value<QColor>(),
              QColor(0xFFFF9800));
}

TEST_F(PurchaseScreensTest, TypedCellsAreNeverRewrittenAndADeleteLeavesTheOthers) {
    AddPurchaseScreen screen;
    pick(screen, 0);
    pick(screen, 2);
    // The number in a widget name is the order of adding, not the row, so it survives a deletion
    // above it.
    auto* firstPrice = screen.findChild<QLineEdit*>("Unit Price 1");
    auto* secondPrice = screen.findChild<QLineEdit*>("Unit Price 2");
    ASSERT_TRUE(firstPrice && secondPrice);
    EXPECT_EQ(firstPrice->text(), "0.00");
    EXPECT_EQ(screen.findChild<QLineEdit*>("Selling Price 1")->text(), "1.00");

    firstPrice->clear();
    QTest::keyClicks(firstPrice, "12");
    // Still "12", not "12.00": reformatting while the user types would move the text under the
    // cursor.
    EXPECT_EQ(firstPrice->text(), "12");
    secondPrice->clear();
    QTest::keyClicks(secondPrice, "1.5");
    // Both quantities start at 1, so 12 + 1.5 gives 13.50. The amount follows the lines and leaves
    // nothing due.
    EXPECT_EQ(screen.findChild<QLineEdit*>("Amount")->text(), "13.50");
    EXPECT_EQ(screen.findChild<QLabel*>("DueAmount")->text(), "QR 0.00");
    EXPECT_EQ(screen.findChild<QLabel*>("TotalItems")->text(), "2");

    // The same variation again: only its quantity text is written.
    pick(screen, 0);
    EXPECT_EQ(screen.findChild<QLineEdit*>("Qty 1")->text(), "2");
    EXPECT_EQ(firstPrice->text(), "12");

    screen.findChild<QPushButton*>("Delete 1")->click();
    auto* table = screen.findChild<QTableWidget*>("Lines");
    ASSERT_EQ(table->rowCount(), 1);
    // The remaining row is renumbered to 1, yet its widgets keep their names, so its button is
    // still "Delete 2" below.
    EXPECT_EQ(table->item(0, 0)->text(), "1");
    EXPECT_EQ(secondPrice->text(), "1.5");
    // Before the deletion the lines came to 2 × 12 + 1.5 = 25.50; only the second line's 1.50 is
    // left.
    EXPECT_EQ(screen.findChild<QLineEdit*>("Amount")->text(), "1.50");

    screen.findChild<QPushButton*>("Delete 2")->click();
    EXPECT_TRUE(table->isHidden());
}

TEST_F(PurchaseScreensTest, LocationIsSettledAndPurchaseDateIsPicked) {
    AddPurchaseScreen screen;
    auto* location = screen.findChild<QComboBox*>("Business Location");
    // The combo box is disabled once the locations have loaded and there is nothing to choose
    // between.
    ASSERT_TRUE(QTest::qWaitFor([location] { return !location->isEnabled(); }));
    EXPECT_EQ(location->currentText(), "Main");
    // The answer is set before the click, since the click is what asks the picker. 3 February is
    // shown month first, as 02/03/2024.
    m_picker.answer(QDate(2024, 2, 3));
    screen.findChild<QPushButton*>("Purchase Date")->click();
    EXPECT_TRUE(screen.findChild<QPushButton*>("Purchase Date")->text().startsWith("02/03/2024"));
}

TEST_F(PurchaseScreensTest, SupplierDialogKeepsItsTextsBetweenOpenings) {
    AddPurchaseScreen screen;
    // Searches afresh on each call and counts only a visible dialog, so a null result means that
    // the dialog is closed.
    auto findField = [](const char* name) -> QLineEdit* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "AddSupplierDialog" && w->isVisible())
                return w->findChild<QLineEdit*>(name);
        return nullptr;
    };
    screen.findChild<QPushButton*>("Add New Supplier")->click();
    ASSERT_NE(findField("Supplier Name*"), nullptr);
    QTest::keyClicks(findField("Supplier Name*"), "Qatar Paper");
    findField("Supplier Name*")->window()->findChild<QPushButton*>("Save")->click();
    // Gives the event loop time to close the dialog or send a request, so that the checks after it
    // would notice either.
    QTest::qWait(20);
    EXPECT_NE(findField("Supplier Name*"), nullptr);
    findField("Supplier Name*")->window()->findChild<QPushButton*>("Cancel")->click();
    EXPECT_EQ(findField("Supplier Name*"), nullptr);
    // With only the name filled in, Save must not post a contact; reading contacts is allowed.
    for (const auto& request : m_fake.requestsTo("/public/connector/api/contactapi"))
        EXPECT_EQ(request.method, "GET");

    screen.findChild<QPushButton*>("Add New Supplier")->click();
    ASSERT_NE(findField("Supplier Name*"), nullptr);
    EXPECT_EQ(findField("Supplier Name*")->text(), "Qatar Paper");
    findField("Supplier Name*")->window()->findChild<QPushButton*>("Cancel")->click();
}

} // namespace
