/*
 * Runs the expense screen against a fake back office and checks its cards, its table and its add
 * and edit form. The fixture seeds one payment method and three expenses, then builds the view and
 * waits until its table is visible and its payment methods are loaded. Tests find widgets by
 * object name, send real mouse and key events, and compare the result with the view's state and
 * the recorded requests.
 */
#include "controller/payment_method_controller.h"
#include "fake_back_office_fixture.h"
#include "recording_shell_events.h"
#include "screens/expense/expense_view.h"
#include "screens/widgets/barrier_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

const std::string expensePath = "/connector/api/expense";

// Answers false at once and never calls the check it is given, so no dialog is needed here.
QCoro::Task<bool> refuse(ExpenseViewState::PasswordCheck) {
    co_return false;
}

} // namespace

class ExpenseViewTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        ShellEvents::install(&m_shell);
        runTask(
            PaymentMethodController().addPaymentMethod(PaymentMethod::fromJson({{"id", 4},
                                                                                {"business_location_id", 1},
                                                                                {"name", "cash"},
                                                                                {"label", "Cash"},
                                                                                {"account_id", 9}})));
        // Each row leaves out different fields to exercise the fallbacks: the third has no total
        // or status, the first two no reference or location, and location 9 is one the form cannot
        // offer.
        m_fake.data()["expenses"] =
            Json::array({{{"id", 1}, {"final_total", 10}, {"payment_status", "Paid"}},
                         {{"id", 2}, {"final_total", 20.5}, {"payment_status", "due"}},
                         {{"id", 3}, {"ref_no", "R3"}, {"location_id", 9}}});
        m_view = std::make_unique<ExpenseView>(&refuse);
        m_view->resize(1000, 700);
        m_view->show();
        QTRY_VERIFY(m_view->findChild<QTableWidget*>("ExpensesTable")->isVisible());
        // The payment methods arrive separately from the table, so both are awaited before a test
        // opens the form.
        QTRY_VERIFY(!m_view->state().paymentMethods().empty());
    }
    void TearDown() override {
        // The view goes first, while the shell events recorder it may report to is still
        // installed.
        m_view.reset();
        ShellEvents::uninstall(&m_shell);
        BackOfficeTest::TearDown();
    }
    template <typename W> W* find(const char* name) const { return m_view->findChild<W*>(name); }
    size_t posts() const {
        size_t n = 0;
        // Loading the list uses the same path with GET, so only the POST requests are counted,
        // each comparison adding 0 or 1.
        for (const RecordedRequest& r : m_fake.requestsTo(expensePath))
            n += r.method == "POST";
        return n;
    }

    RecordingShellEvents m_shell;
    std::unique_ptr<ExpenseView> m_view;
};

TEST_F(ExpenseViewTest, CardsAndStatusChips) {
    // 10 + 20.5, with the missing total of the third expense counted as 0, gives 30.50.
    EXPECT_EQ(find<QLabel>("TotalExpenses")->text(), "QR 30.50");
    EXPECT_EQ(find<QLabel>("Paid")->text(), "1");
    // Both the "due" expense and the one without a status count as pending.
    EXPECT_EQ(find<QLabel>("Pending")->text(), "2");
    EXPECT_EQ(find<QLabel>("Status1")->text(), "Paid");
    EXPECT_TRUE(find<QLabel>("Status1")->property("paid").toBool());
    EXPECT_EQ(find<QLabel>("Status2")->text(), "due");
    EXPECT_FALSE(find<QLabel>("Status2")->property("paid").toBool());
    EXPECT_EQ(find<QLabel>("Status3")->text(), "N/A");
    const auto* table = find<QTableWidget>("ExpensesTable");
    // Table rows count from 0, so row 2 is the expense with id 3, whose chip above is named
    // Status3.
    EXPECT_EQ(table->item(2, 2)->text(), "QR 0.00");
    EXPECT_EQ(table->item(2, 1)->text(), "R3");
    EXPECT_EQ(table->item(0, 1)->text(), "-");
    EXPECT_EQ(table->item(0, 4)->text(), "Unknown");
}

TEST_F(ExpenseViewTest, EditingKeepsAnUnknownLocationAndAClickOutsideClearsTheForm) {
    QTest::mouseClick(find<QToolButton>("Edit3"), Qt::LeftButton);
    BarrierDialog* form = m_view->formDialog();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->findChild<QLabel*>("FormHeading")->text(), "Edit Expense");
    EXPECT_EQ(form->findChild<QPushButton*>("SaveExpense")->text(), "Update Expense");
    // No entry matches location 9, so the box shows no selection while the state still holds the
    // id from the expense.
    EXPECT_EQ(form->findChild<QComboBox*>("Location")->currentIndex(), -1);
    EXPECT_EQ(m_view->state().chosenLocation, "9");
    EXPECT_EQ(form->findChild<QLineEdit*>("ReferenceNo")->text(), "R3");

    // A point this close to the dialog's corner lies outside the form, so the click dismisses it.
    QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(2, 2));
    QTRY_VERIFY(m_view->formDialog() == nullptr);
    EXPECT_FALSE(m_view->state().isEditing());
    EXPECT_EQ(m_view->state().referenceText, "");
    EXPECT_EQ(m_view->state().chosenLocation, std::nullopt);

    // Opening the form again for a new expense shows that nothing of the dismissed edit is left
    // over.
    QTest::mouseClick(find<QWidget>("AddExpense"), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_NE(m_view->formDialog(), nullptr);
    EXPECT_EQ(m_view->formDialog()->findChild<QLabel*>("FormHeading")->text(), "Add Expense");
}

TEST_F(ExpenseViewTest, TheMainButtonSavesOnceAndClosesTheForm) {
    QTest::mouseClick(find<QWidget>("AddExpense"), Qt::LeftButton, {}, QPoint(5, 5));
    BarrierDialog* form = m_view->formDialog();
    ASSERT_NE(form, nullptr);
    QTest::keyClicks(form->findChild<QLineEdit*>("Amount"), "42");
    FakeReply slow = FakeReply::json(201, {{"data", {{"id", 77}, {"final_total", 42}}}});
    // The delay keeps the first save unanswered while the second click arrives; with an instant
    // reply the form might close before that click could test anything.
    slow.delayMs = 300;
    m_fake.script("POST", expensePath, slow);
    auto* save = form->findChild<QPushButton*>("SaveExpense");
    QTest::mouseClick(save, Qt::LeftButton);
    QTest::mouseClick(save, Qt::LeftButton);
    QTRY_VERIFY(m_view->formDialog() == nullptr);
    EXPECT_EQ(posts(), 1u);
    // The view's first load was also a GET, but it came before the POST, so a GET in last place
    // must be a fresh read after saving.
    EXPECT_EQ(m_fake.requestsTo(expensePath).back().method, "GET") << "the list is read again";
}
