/*
 * Drives the customer dues page and its payment dialog through their widgets, found by object
 * name, against a fake back office. The fixture answers contact requests from two fields that a
 * test may change between fetches, so paging, searching, emptying and retrying run without new
 * replies being written. Many checks count the contact requests, since a fetch too many or too few
 * is the behaviour at stake. The payment tests follow a due from its Pay button to a posted
 * payment and the refetch after it, or to a dismissal that must cause neither.
 */
#include "fake_back_office_fixture.h"
#include "recording_shell_events.h"
#include "screens/customer_due/customer_due_page.h"
#include "screens/customer_due/add_payment_modal.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

const std::string contactsPath = "/public/connector/api/contactapi";
const std::string paymentPath = "/public/connector/api/contactapi-payment";

} // namespace

class CustomerDuePageTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        ShellEvents::install(&m_shell);
        // The reply is built when a request arrives, so later changes to m_contacts and m_total
        // show up in the next fetch. It ignores the query: each page and each search gets the same
        // contacts.
        m_fake.script("GET", contactsPath, [this](const RecordedRequest&) {
            return FakeReply::json(200, {{"data", m_contacts}, {"meta", {{"total", m_total}}}});
        });
    }
    void TearDown() override {
        // The page goes first, while the shell recorder and the fake server it may still use are
        // in place.
        m_page.reset();
        ShellEvents::uninstall(&m_shell);
        BackOfficeTest::TearDown();
    }

    // Returns once the first load has ended, whether it succeeded or not.
    void openPage() {
        m_page = std::make_unique<CustomerDuePage>();
        m_page->resize(1000, 700);
        m_page->show();
        QTRY_VERIFY(!m_page->state().isLoading());
    }
    template <typename W> W* find(const char* name) const { return m_page->findChild<W*>(name); }
    // The cell must exist, as a missing item is not checked for.
    std::string cellText(int row, int column) const {
        return find<QTableWidget>("ContactsTable")->item(row, column)->text().toStdString();
    }
    // Counts from the start of the test, the first load included, so tests compare with an earlier
    // count or add up the steps.
    size_t fetches() const { return m_fake.requestsTo(contactsPath).size(); }

    // The second contact has no mobile and owes nothing, which gives the "N/A" cell and the
    // disabled Pay button.
    Json m_contacts = Json::array(
        {{{"id", 1},
          {"type", "customer"},
          {"name", "Amal"},
          {"created_by", 1},
          {"mobile", "5550"},
          {"sell_due", 12.5}},
         {{"id", 2}, {"type", "customer"}, {"name", "Badr"}, {"created_by", 1}, {"sell_due", 0}}});
    // Larger than the two contacts returned, so that the strip has several pages to move through.
    long long m_total = 31;
    RecordingShellEvents m_shell;
    std::unique_ptr<CustomerDuePage> m_page;
};

TEST_F(CustomerDuePageTest, ListsDuesWithPayButtonsAndAPageStrip) {
    openPage();
    EXPECT_EQ(cellText(0, 1), "5550");
    EXPECT_EQ(cellText(1, 1), "N/A");
    EXPECT_EQ(cellText(0, 2), "QR 12.50");
    EXPECT_EQ(cellText(0, 4), "QR 12.50");
    EXPECT_EQ(cellText(1, 4), "QR 0.00");
    auto* pay = find<QToolButton>("Pay1");
    auto* noDue = find<QToolButton>("Pay2");
    ASSERT_TRUE(pay && noDue);
    EXPECT_TRUE(pay->isEnabled());
    EXPECT_EQ(pay->toolTip(), "Pay Due");
    EXPECT_FALSE(noDue->isEnabled());
    EXPECT_EQ(noDue->toolTip(), "No Due");

    EXPECT_EQ(find<QLabel>("PageText")->text(), "Page 1 of 3");
    EXPECT_FALSE(find<QPushButton>("first")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("previous")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("next")->isEnabled());
    QTest::mouseClick(find<QPushButton>("last"), Qt::LeftButton);
    QTRY_COMPARE(find<QLabel>("PageText")->text(), QString("Page 3 of 3"));
    EXPECT_FALSE(find<QPushButton>("next")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("previous")->isEnabled());

    // Set before the page size is picked, because the fetch that follows reads them.
    m_contacts = Json::array();
    m_total = 0;
    find<QComboBox>("PageSize")->setCurrentIndex(0);
    // Qt emits activated only for a choice made by the user, so setting the index from code needs
    // the signal sent by hand.
    emit find<QComboBox>("PageSize")->activated(0);
    QTRY_VERIFY(find<QLabel>("NoContacts")->isVisible());
    // An empty list puts the page back from 3 to 1 even though there are 0 pages, and all four
    // buttons must be off.
    EXPECT_EQ(find<QLabel>("PageText")->text(), "Page 1 of 0");
    for (const char* name : {"first", "previous", "next", "last"})
        EXPECT_FALSE(find<QPushButton>(name)->isEnabled()) << name;
}

TEST_F(CustomerDuePageTest, TypingGoesBackToPageOneButTheClearButtonDoesNot) {
    openPage();
    QTest::mouseClick(find<QPushButton>("next"), Qt::LeftButton);
    QTRY_COMPARE(m_page->state().currentPage(), 2);
    QTest::keyClicks(find<QLineEdit>("SearchContacts"), "amal");
    // One first load, one for the next page and one for each of the four letters make 6, so typing
    // fetches letter by letter.
    QTRY_COMPARE(fetches(), 6u);
    EXPECT_EQ(m_fake.requestsTo(contactsPath).back().target.find("name=amal") != std::string::npos, true);
    EXPECT_EQ(m_page->state().currentPage(), 1);

    QTest::mouseClick(find<QPushButton>("next"), Qt::LeftButton);
    QTRY_COMPARE(m_page->state().currentPage(), 2);
    const size_t before = fetches();
    // Clearing is a single change of text and so adds a single fetch. The page stays at 2, where
    // typing would have gone back to 1.
    find<QLineEdit>("SearchContacts")->clear();
    QTRY_COMPARE(fetches(), before + 1);
    QTRY_VERIFY(!m_page->state().isLoading());
    EXPECT_EQ(m_page->state().currentPage(), 2);
    EXPECT_EQ(m_page->state().searchText(), "");
}

TEST_F(CustomerDuePageTest, AFailureShowsRetryAndARecordedPaymentRefetches) {
    m_fake.script("GET", contactsPath, FakeReply::json(503, {{"message", "busy"}}));
    openPage();
    QTRY_VERIFY(find<QPushButton>("Retry")->isVisible());
    EXPECT_TRUE(find<QLabel>("ErrorText")->text().startsWith("Failed to load contacts: "));
    // The working reply has to replace the 503 before Retry is clicked, or the page would fail
    // again.
    m_fake.script("GET", contactsPath, [this](const RecordedRequest&) {
        return FakeReply::json(200, {{"data", m_contacts}, {"meta", {{"total", m_total}}}});
    });
    QTest::mouseClick(find<QPushButton>("Retry"), Qt::LeftButton);
    QTRY_VERIFY(find<QTableWidget>("ContactsTable")->isVisible());

    QTest::mouseClick(find<QToolButton>("Pay1"), Qt::LeftButton);
    AddPaymentModal* modal = m_page->paymentModal();
    ASSERT_NE(modal, nullptr);
    QTRY_VERIFY(!modal->state().isLoading());
    EXPECT_TRUE(modal->state().isCustomer());
    // The amount is filled in from the contact's due of 12.5, with two decimals.
    EXPECT_EQ(modal->findChild<QLineEdit*>("Amount")->text(), "12.50");
    const size_t before = fetches();

    FakeReply slow = FakeReply::json(201, {{"success", 1}});
    // The delay keeps the progress dialog up long enough to try closing it; an instant reply could
    // remove it first.
    slow.delayMs = 300;
    m_fake.script("POST", paymentPath, slow);
    QTest::mouseClick(modal->findChild<QWidget*>("Save"), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(modal->progressDialog() != nullptr);
    QDialog* progress = modal->progressDialog();
    QTest::keyClick(progress, Qt::Key_Escape);
    progress->close();
    EXPECT_TRUE(progress->isVisible()) << "neither Esc nor the window's close removes it";
    // The dialog closes by itself once the payment is accepted, and the page then fetches exactly
    // once.
    QTRY_VERIFY(m_page->paymentModal() == nullptr);
    QTRY_COMPARE(fetches(), before + 1);
    EXPECT_EQ(m_shell.messages().back().text, "Payment added successfully");
}

TEST_F(CustomerDuePageTest, ATapOutsideThePayDialogClosesItWithoutRefetching) {
    openPage();
    QTest::mouseClick(find<QToolButton>("Pay1"), Qt::LeftButton);
    AddPaymentModal* modal = m_page->paymentModal();
    ASSERT_NE(modal, nullptr);
    QTRY_VERIFY(modal->isVisible());
    const size_t before = fetches();
    // The click goes to the modal widget itself, near its corner, so the modal's own area reaches
    // beyond the visible dialog.
    QTest::mouseClick(modal, Qt::LeftButton, {}, QPoint(2, 2));
    QTRY_VERIFY(m_page->paymentModal() == nullptr);
    // A fetch that should not happen cannot be waited for, so the event loop gets 50 ms in which a
    // stray one would show up.
    QTest::qWait(50);
    EXPECT_EQ(fetches(), before);
    EXPECT_TRUE(m_fake.requestsTo(paymentPath).empty());
}
