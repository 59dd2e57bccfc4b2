/*
 * Drives the product screens through their fields and buttons: the form as a dialog and as a page,
 * and the paged product list with its edit and delete dialogs. The unit and the location that the
 * form offers come from the local store, while saves, deletes and list pages go to the fake back
 * office. Messages and routes land in a recording shell. Form and list fill themselves after they
 * are built, so each test waits for a known count of choices or rows before it touches them.
 */
#include "controller/business_location_controller.h"
#include "controller/product_controller.h"
#include "controller/unit_controller.h"
#include "fake_back_office_fixture.h"
#include "helpers/timers.h"
#include "recording_shell_events.h"
#include "screens/home_widget/add_product_modal_widget.h"
#include "screens/product/add_product_widget.h"
#include "screens/product/product_form.h"
#include "screens/product/product_management_page.h"
#include "screens/widgets/icon_button_widget.h"
#include "screens/widgets/paged_table.h"
#include "state/product/add_product_widget_state.h"
#include "state/product/product_management_page_state.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const productPath = "/public/connector/api/product";

// Installs the recording shell for the length of a test and stores the one unit and the one
// location that the form needs before any form is built.
class ProductScreensTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        ShellEvents::install(&m_shell);
        UnitModel unit;
        unit.id = 1;
        unit.actualName = "Piece";
        runTask(UnitController().addUnit(unit));
        BusinessLocation location;
        location.id = 1;
        location.name = "Main";
        runTask(BusinessLocationController().addBusinessLocation(location));
    }
    void TearDown() override {
        ShellEvents::uninstall(&m_shell);
        BackOfficeTest::TearDown();
    }

    // Qt emits activated() only when a user picks an entry, not on setCurrentIndex(), so the
    // signal is sent by hand for code that listens to it.
    static void choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Fills the form through its fields as the user does.
    static void fill(ProductForm* form) {
        // Units are read after the form is built. Two entries mean the stored "Piece" has arrived
        // beside the entry at index 0, so index 1 below is a real unit.
        ASSERT_TRUE(QTest::qWaitFor([form] { return form->findChild<QComboBox*>("Unit")->count() == 2; }));
        QTest::keyClicks(form->findChild<QLineEdit*>("Product Name *"), "Laban");
        choose(form->findChild<QComboBox*>("Unit"), 1);
        choose(form->findChild<QComboBox*>("Product Type *"), 1);
        QTest::keyClicks(form->findChild<QLineEdit*>("Purchase Price"), "8");
        QTest::keyClicks(form->findChild<QLineEdit*>("Selling Price"), "10");
    }
    // Counts by method, because other kinds of request to the same path must not be taken for
    // saves.
    size_t posts() const {
        size_t count = 0;
        for (const auto& request : m_fake.requestsTo(productPath))
            count += request.method == "POST";
        return count;
    }

    RecordingShellEvents m_shell;
};

TEST_F(ProductScreensTest, DialogTwinSavesOnceThenClosesOntoTheScreenBeneath) {
    // The 300 ms delay keeps the first save unanswered while the second click is made; an instant
    // reply would not show that the repeat is ignored.
    m_fake.script("POST", productPath,
                  FakeReply{200, R"({"success":1,"product_id":1})", "application/json", 300});
    QDialog dialog;
    auto* twin = new AddProductModalWidget(QStringLiteral("6281"), &dialog);
    (new QVBoxLayout(&dialog))->addWidget(twin);
    dialog.open();
    ProductForm* form = twin->form();
    fill(form);
    // The code given to the constructor is already in the SKU field; fill() does not type one.
    EXPECT_EQ(form->findChild<QLineEdit*>("SKU")->text(), "6281");
    // fill() does not choose a location either: the only one stored is already chosen.
    EXPECT_EQ(form->findChild<QToolButton*>("Product Location")->toolTip(), "Main");

    auto* save = form->findChild<IconButtonWidget*>("Save Product");
    QTest::mouseClick(save, Qt::LeftButton);
    QTest::mouseClick(save, Qt::LeftButton);
    // The dialog closes on the reply, so both clicks have had their effect by the time the posts
    // are counted.
    ASSERT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 5000));
    EXPECT_EQ(posts(), 1u);
    // Success closes the dialog and asks for no route, which leaves the user on the screen that
    // opened it.
    EXPECT_TRUE(m_shell.routes().empty());
    EXPECT_EQ(m_shell.messages().back().text, "Product added successfully!");
    EXPECT_EQ(m_fake.requestsTo(productPath)[0].json()["sku"], "6281");
}

TEST_F(ProductScreensTest, FormShowsFieldMessagesAndPricesFollowTyping) {
    AddProductWidget screen;
    ProductForm* form = screen.form();
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->findChild<QComboBox*>("Unit")->count() == 2; }));
    // The screen is never shown in this test, so isVisible() would be false for every widget.
    // isHidden() tells whether the form itself has hidden this one.
    EXPECT_TRUE(form->findChild<QWidget*>("PriceBlock")->isHidden());
    form->pressSave();
    EXPECT_EQ(form->findChild<QLabel*>("Product Name * error")->text(), "Please enter product name");
    EXPECT_FALSE(form->findChild<QLabel*>("Unit error")->isHidden());
    EXPECT_EQ(m_shell.messages().back().text, "Form is invalid. Please correct the errors.");

    // Choosing a product type is what brings up the price fields.
    choose(form->findChild<QComboBox*>("Product Type *"), 1);
    EXPECT_FALSE(form->findChild<QWidget*>("PriceBlock")->isHidden());
    QTest::keyClicks(form->findChild<QLineEdit*>("Purchase Price"), "80");
    QTest::keyClicks(form->findChild<QLineEdit*>("Profit Margin (%)"), "25");
    // 80 plus 25 percent is 100.00: typing the margin fills in the selling price.
    EXPECT_EQ(form->findChild<QLineEdit*>("Selling Price")->text(), "100.00");
    auto* selling = form->findChild<QLineEdit*>("Selling Price");
    selling->selectAll();
    QTest::keyClicks(selling, "120");
    // And the other way round: 120 over a purchase price of 80 is half as much again, so the
    // margin becomes 50.00.
    EXPECT_EQ(form->findChild<QLineEdit*>("Profit Margin (%)")->text(), "50.00");
    // The field being typed in keeps the text as typed; only the worked-out one gets two decimals.
    EXPECT_EQ(selling->text(), "120");

    // A price that is no plain number is refused under its field.
    selling->selectAll();
    // A decimal comma makes the text no plain number. The purchase price of 80 stays free of an
    // error, so the message belongs to the one field.
    QTest::keyClicks(selling, "1,5");
    form->pressSave();
    EXPECT_EQ(form->findChild<QLabel*>("Selling Price error")->text(), "Please enter a number, such as 12.50");
    EXPECT_FALSE(form->findChild<QLabel*>("Selling Price error")->isHidden());
    EXPECT_TRUE(form->findChild<QLabel*>("Purchase Price error")->isHidden());
}

class ProductListScreenTest : public ProductScreensTest {
protected:
    // Waits for the three products the fake back office starts with; the delete test counts down
    // from there.
    std::unique_ptr<ProductManagementPage> openPage() {
        auto page = std::make_unique<ProductManagementPage>();
        EXPECT_TRUE(QTest::qWaitFor([&page] { return page->pagedTable()->table()->rowCount() == 3; }));
        return page;
    }
    // Dialogs are windows of their own, so they are searched for among the top-level widgets and
    // not below the page. Only a visible one counts, since a closed dialog may still exist. Gives
    // null when none is open.
    template <typename W> static W* inDialog(const char* dialog, const char* name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == dialog && w->isVisible())
                return w->findChild<W*>(name);
        return nullptr;
    }
};

TEST_F(ProductListScreenTest, EditDialogClosesOnlyThroughItsButtons) {
    // Fetches product 2 into the local store, so that its edit has something to open. Product 1 is
    // not fetched, and its edit at the end opens nothing.
    runTask(ProductController().getOnlineProducts(2));
    auto page = openPage();
    page->findChild<QPushButton*>("Edit 2")->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return inDialog<QLineEdit>("EditProductDialog", "SKU") != nullptr; }));
    EXPECT_EQ(inDialog<QLineEdit>("EditProductDialog", "Profit Margin (%)")->text(), "112.50");
    QWidget* dialog = inDialog<QLineEdit>("EditProductDialog", "SKU")->window();
    // QDialog closes on Escape unless told otherwise, so the edit dialog has to refuse the key
    // itself.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    inDialog<QPushButton>("EditProductDialog", "Cancel")->click();
    // Read straight after the press, before the event loop runs again, while the pointer is still
    // good.
    EXPECT_FALSE(dialog->isVisible());

    page->findChild<QPushButton*>("Edit 1")->click();
    // A dialog could open late, so it is given a moment before its absence is checked.
    QTest::qWait(50);
    EXPECT_EQ(inDialog<QLineEdit>("EditProductDialog", "SKU"), nullptr);
}

TEST_F(ProductListScreenTest, DeleteAsksFirst) {
    auto page = openPage();
    page->findChild<QPushButton*>("Delete 5")->click();
    ASSERT_NE(inDialog<QPushButton>("DeleteProductDialog", "Cancel"), nullptr);
    inDialog<QPushButton>("DeleteProductDialog", "Cancel")->click();
    // Cancel must not have sent anything; the second round, confirmed, is the one that reaches the
    // back office.
    EXPECT_TRUE(m_fake.requestsTo("/public/connector/api/product/5").empty());

    page->findChild<QPushButton*>("Delete 5")->click();
    inDialog<QPushButton>("DeleteProductDialog", "Delete")->click();
    // The row goes without any step by the test: the page brings its list up to date after the
    // delete.
    ASSERT_TRUE(QTest::qWaitFor([&page] { return page->pagedTable()->table()->rowCount() == 2; }));
    EXPECT_EQ(m_fake.requestsTo("/public/connector/api/product/5").at(0).method, "DELETE");
    EXPECT_EQ(m_shell.messages().back().text, "Product deleted successfully");
}

TEST_F(ProductListScreenTest, StripButtonsGoToTheirPage) {
    // Changed before the page is built, so its first load sees them all: 3 products at the start
    // and 27 added make 30, or three pages of ten.
    Json& all = m_fake.data()["products"];
    for (int id = 10; id < 37; ++id)
        all.push_back({{"id", id}, {"name", "P" + std::to_string(id)}, {"type", "single"}, {"sku", "S"}});
    auto page = std::make_unique<ProductManagementPage>();
    ASSERT_TRUE(QTest::qWaitFor([&page] { return page->pagedTable()->table()->rowCount() == 10; }));
    auto* previous = page->findChild<QPushButton*>("previous");
    EXPECT_FALSE(previous->isEnabled());
    page->findChild<QPushButton*>("3")->click();
    // Relies on the press raising the loading flag at once; otherwise this wait would end before
    // the third page had been asked for.
    ASSERT_TRUE(QTest::qWaitFor([&page] { return !page->state()->isLoading(); }));
    EXPECT_EQ(page->state()->currentPage(), 3);
    EXPECT_TRUE(previous->isEnabled());
    // Page 3 starts at the 21st product. The first three are the original ones and P10 is the
    // fourth, so the 21st is P27.
    EXPECT_EQ(page->pagedTable()->table()->item(0, 1)->text(), "P27");
    EXPECT_FALSE(page->findChild<QPushButton*>("next")->isEnabled());
    // The value may carry vertical alignment flags too, so the horizontal one is masked out before
    // comparing.
    EXPECT_EQ(page->pagedTable()->table()->item(0, 2)->textAlignment() & Qt::AlignRight, Qt::AlignRight);
}

} // namespace
