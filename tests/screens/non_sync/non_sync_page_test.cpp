/*
 * Runs the page of sales not yet synchronised against a local store and a scripted fake back
 * office. A test stores its sales, sets any sync marks or hidden features, and then builds the
 * page, because the load it waits for is what sorts the sales into the two tables. From there it
 * presses real buttons, found by object name, and checks the outcome from three sides: what the
 * page shows, what its state says and how many POSTs reached the fake. The sync marks and the
 * hidden features are shared by the whole process, so the order of set-up and page matters.
 */
#include "screens/non_sync/non_sync_page.h"

#include "fake_back_office_fixture.h"
#include "helpers/app_globals.h"
#include "kitchen_fixture.h"

#include "controller/sale_posting.h"
#include "controller/sell_controller.h"
#include "controller/store_sync_marks.h"
#include "helpers/app_paths.h"
#include "printing/event_gate.h"
#include "recording_shell_events.h"
#include "sale_fixture.h"
#include "window_sizes.h"

#include <gmock/gmock.h>

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

// Owns the page so that helpers can look into it, and keeps a copy of the global feature list so
// that a test may overwrite it freely.
class NonSyncPageTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        // Copied after signIn(), so TearDown() puts back the list as it stood for the signed-in
        // user.
        m_roles = AppGlobals::userRoles;
    }
    void TearDown() override {
        // The fixture's members live on until after TearDown(), so the page has to be destroyed by
        // hand here, while the back office and store of the base class are still up.
        m_page.reset();
        AppGlobals::userRoles = m_roles;
        BackOfficeTest::TearDown();
    }
    // Stores `count` equal sales and returns their local ids in the order stored. heldSale()
    // builds a held sale; clearing isSuspend turns it into a finished one. The total of 12.5 is
    // what the table test later reads as "$12.50".
    std::vector<long long> store(int count) {
        std::vector<SellModel> sales;
        for (int i = 0; i < count; ++i) {
            SellModel sale = heldSale({1}, 0, 1);
            sale.isSuspend = 0;
            sale.finalTotal = 12.5;
            sales.push_back(sale);
        }
        return storeHeldSales(sales);
    }
    // Builds a new page on each call and destroys the one before, so a reference or widget pointer
    // from an earlier call is dead afterwards. The wait covers the first load. It uses EXPECT
    // because gtest's ASSERT cannot be used in a function that returns a value.
    NonSyncPage& page() {
        m_page = std::make_unique<NonSyncPage>();
        m_page->show();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !m_page->state()->isLoading(); }));
        return *m_page;
    }
    // Finds the widget holding a sale's action buttons, which is named by the sale's local id. It
    // searches the main table alone: a sale in unknownTable() gives null here and has to be looked
    // up there.
    QWidget* row(long long id) { return m_page->table()->findChild<QWidget*>(QString::number(id)); }
    // The object name of the stacked page in front; the tests meet "NonSyncTable", "Loading" and
    // "Empty".
    QString shownPage() const { return m_page->findChild<QStackedWidget*>()->currentWidget()->objectName(); }

    std::vector<std::string> m_roles;
    std::unique_ptr<NonSyncPage> m_page;
};

// userRoles lists what to hide, not what to allow, so an empty list leaves all four buttons. The
// keys do not line up with the button names: nonSynced_sync takes away "view", while
// nonSynced_syncOverall takes away the row's "sync" and leaves Sync All in place.
TEST_F(NonSyncPageTest, TableRowsAndTheButtonsTheHiddenFeaturesLeave) {
    const auto ids = store(2);
    struct Case {
        std::vector<std::string> hidden;
        std::vector<const char*> shown;
    };
    const std::vector<Case> cases = {
        {{}, {"edit", "delete", "view", "sync"}},
        {{"nonSynced_sync"}, {"edit", "delete", "sync"}},
        {{"nonSynced_syncOverall"}, {"edit", "delete", "view"}},
        {{"nonSynced_edit", "nonSynced_delete"}, {"view", "sync"}},
    };
    for (const Case& c : cases) {
        // Set before page(), so that the page of this case is built under its own hidden features.
        AppGlobals::userRoles = c.hidden;
        NonSyncPage& p = page();
        EXPECT_EQ(shownPage(), "NonSyncTable");
        EXPECT_EQ(p.table()->item(0, 1)->text(), "New Sell");
        EXPECT_EQ(p.table()->item(0, 3)->text(), "1");
        EXPECT_EQ(p.table()->item(0, 4)->text(), "$12.50");
        ASSERT_NE(row(ids[1]), nullptr);
        std::vector<const char*> shown;
        // findChild() also finds hidden widgets, so a button counts as gone here only if the row
        // has none at all. The fixed order of names makes this a test of presence, not of the
        // order on screen.
        for (const char* name : {"edit", "delete", "view", "sync"})
            if (row(ids[1])->findChild<QToolButton*>(name))
                shown.push_back(name);
        // Turned into strings first, since comparing the const char* values would compare
        // addresses.
        EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.end()),
                  std::vector<std::string>(c.shown.begin(), c.shown.end()));
        EXPECT_NE(p.findChild<QPushButton*>("Sync All Orders"), nullptr) << "it has no key";
    }
}

TEST_F(NonSyncPageTest, PressesDuringASyncAreIgnoredAndEachSaleIsPostedOnce) {
    const auto ids = store(2);
    // The reply is held for 600 ms so that the first sync is still running during the presses that
    // follow, including the one made after a 250 ms wait.
    m_fake.script("POST", "/connector/api/sell", [](const RecordedRequest&) {
        FakeReply reply = FakeReply::json(200, {{"success", 1}, {"id", 4000}});
        reply.delayMs = 600;
        return reply;
    });
    NonSyncPage& p = page();
    QToolButton* sync = row(ids[0])->findChild<QToolButton*>("sync");
    sync->click();
    // Checked with no event loop run in between: the click itself must raise the syncing flag, or
    // a second press could slip in before it.
    EXPECT_TRUE(p.state()->isSyncing());
    EXPECT_EQ(shownPage(), "Loading");
    sync->click();
    p.findChild<QPushButton*>("Sync All Orders")->click();
    QTest::qWait(250); // past the button's press guard
    // The button's own guard has run out by now, but the reply is still some 350 ms away, so it is
    // the running sync that must turn this press down.
    p.findChild<QPushButton*>("Sync All Orders")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.state()->isSyncing(); }, 10000));
    // Four presses were made and one sale was posted: two sales less the one sent leaves one in
    // the list.
    EXPECT_EQ(m_fake.requestsTo("/connector/api/sell").size(), 1u);
    EXPECT_EQ(p.state()->sells().size(), 1u);

    // Sync All over the rest, then over an empty list: the empty text shows again.
    QTest::qWait(250);
    p.findChild<QPushButton*>("Sync All Orders")->click();
    // Waits for the end of the sync and for the emptied list together, so the check below does not
    // depend on which comes first.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !p.state()->isSyncing() && p.state()->sells().empty(); }, 10000));
    EXPECT_EQ(shownPage(), "Empty");
    QTest::qWait(250);
    p.findChild<QPushButton*>("Sync All Orders")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.state()->isSyncing(); }, 10000));
    EXPECT_EQ(shownPage(), "Empty");
    // One post from the row's button and one from Sync All; the press over the empty list adds
    // none.
    EXPECT_EQ(m_fake.requestsTo("/connector/api/sell").size(), 2u);
}

// Each action button shows whole inside its cell, however many the row has.
TEST_F(NonSyncPageTest, ActionButtonsFitTheirCell) {
    const auto ids = store(1);
    NonSyncPage& p = page();
    QWidget* actions = row(ids[0]);
    ASSERT_NE(actions, nullptr);
    // Positions are final only once the window has been shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    // Column 5 holds the action buttons. visualRect() answers in viewport coordinates, which is
    // why each button is mapped to the viewport below before the two are compared.
    const QRect cell = p.table()->visualRect(p.table()->model()->index(0, 5));
    const auto buttons = actions->findChildren<QToolButton*>();
    // All four buttons are present, which is the widest a row of this table gets in these tests.
    ASSERT_EQ(buttons.size(), 4);
    for (QToolButton* button : buttons) {
        const QRect shown(button->mapTo(p.table()->viewport(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(cell.contains(shown)) << button->objectName().toStdString();
    }
}

// A sale whose last send got no answer is listed apart; its sync button asks
// first and sends only after a yes, with the key of its earlier send.
TEST_F(NonSyncPageTest, AnswerUnknownSalesAreListedApartAndSentOnlyAfterAYes) {
    const auto ids = store(2);
    const SaleRef sent{ids[0], ""};
    runTask(StoreSyncMarks::shared().newSale(sent));
    // A claim with no post behind it leaves the mark of a send that never got its answer. Nothing
    // has reached the fake yet, so the POSTs counted later are the page's own.
    ASSERT_EQ(runTask(StoreSyncMarks::shared().claim(sent, false)).result, SendClaim::Result::won);
    // Read before the page exists, to be compared with the header of the later send. If the mark
    // is not found, the default Row gives an empty key and the next line stops the test.
    const std::string key = runTask(StoreSyncMarks::shared().find(sent)).value_or(SyncMarks::Row{}).key;
    ASSERT_FALSE(key.empty());
    NonSyncPage& p = page();
    EXPECT_EQ(p.table()->rowCount(), 1);
    EXPECT_EQ(p.unknownTable()->rowCount(), 1);
    EXPECT_TRUE(p.unknownTable()->isVisible());
    QWidget* unknown = p.unknownTable()->findChild<QWidget*>(QString::number(ids[0]));
    ASSERT_NE(unknown, nullptr);
    // "It is on the back office" sits beside "send anyway", on such rows only.
    EXPECT_NE(unknown->findChild<QToolButton*>("onBackOffice"), nullptr);
    QWidget* waiting = p.table()->findChild<QWidget*>(QString::number(ids[1]));
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->findChild<QToolButton*>("onBackOffice"), nullptr);

    // Waits for the question, checks its wording and presses one of its buttons. The click that
    // raised the question has already returned when this runs, so the page must show it without
    // blocking, as exec() would.
    const auto answer = [&](QMessageBox::StandardButton button) {
        QPointer<QMessageBox> box;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            box = p.findChild<QMessageBox*>("AnswerUnknownQuestion");
            return box && box->isVisible();
        }));
        if (!box)
            return;
        EXPECT_THAT(box->text().toStdString(), ::testing::HasSubstr("may already be on the back office"));
        box->button(button)->click();
        // The QPointer turns null when the box is deleted. Waiting for that keeps the next call
        // from finding the old box, which has the same object name.
        EXPECT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }));
    };
    unknown->findChild<QToolButton*>("sync")->click();
    answer(QMessageBox::No);
    // That nothing was sent can be seen only after the event loop has had time to send it.
    QTest::qWait(50);
    EXPECT_TRUE(m_fake.requestsTo("/connector/api/sell").empty());

    QTest::qWait(250); // past the button's press guard
    // The same button as before is pressed, so a No must leave the row's widgets in place.
    unknown->findChild<QToolButton*>("sync")->click();
    answer(QMessageBox::Yes);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !p.state()->isSyncing() && p.state()->sells().size() == 1; }, 10000));
    const auto posts = m_fake.requestsTo("/connector/api/sell");
    ASSERT_EQ(posts.size(), 1u);
    // The earlier key is sent again, not a new one, so a back office that did receive the first
    // send can recognise this one as its repeat.
    EXPECT_EQ(posts[0].header("Idempotency-Key").value_or(""), key);
    EXPECT_FALSE(p.unknownTable()->isVisible());
}

// A damaged marks file is told above the lists: the notice, long paths and
// all, shows whole inside the page at each window size, and the sales it
// left "answer unknown" stay in view beneath it.
TEST_F(NonSyncPageTest, TheDamagedMarksNoticeShowsWholeAboveTheLists) {
    // Drops the shared marks object before the file is overwritten, and the page is built after
    // both, so that its load meets the damaged file.
    StoreSyncMarks::resetSharedForTests();
    store(2);
    {
        // The file lives in a block of its own: leaving the block closes it, and so writes it out,
        // before the page reads it.
        QFile file(QString::fromStdString(AppPaths::file("sale_posts.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not marks");
    }
    NonSyncPage& p = page();
    auto* notice = p.findChild<QLabel*>("MarksNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text().toStdString(), p.state()->marksNotice());
    EXPECT_THAT(p.state()->marksNotice(), ::testing::HasSubstr("was damaged"));
    // Neither sale was ever sent, yet both are listed as unknown: without readable marks nothing
    // tells a sent sale from an unsent one.
    ASSERT_EQ(p.unknownTable()->rowCount(), 2);
    for (const QSize& size : shopWindowSizes()) {
        SCOPED_TRACE(size.width());
        p.resize(size);
        QTest::qWait(20);
        saveShot(&p, "marks_notice");
        EXPECT_TRUE(p.rect().contains(notice->geometry()));
        // heightForWidth() is the height the wrapped text needs at the present width; if it were
        // more than the label's height, the last lines would be cut off.
        EXPECT_LE(notice->heightForWidth(notice->width()), notice->height()) << "every line of it shows";
        EXPECT_TRUE(p.unknownTable()->isVisible());
        // The notice takes height from the tables, so at least one full row must still fit below
        // it in the smallest window too.
        EXPECT_GE(p.unknownTable()->viewport()->height(), p.unknownTable()->rowHeight(0))
            << "its sales stay in view";
    }
}

namespace {

// Marks whose marking of a sale as synchronised waits until the test opens
// the gate: the post has had its answer and is still running.
class MarksHeldBeforeTheMark : public ForwardingMarks {
public:
    MarksHeldBeforeTheMark(SyncMarks& real, EventGate& gate) : ForwardingMarks(real), m_gate(gate) {}
    QCoro::Task<bool> markSynchronised(SaleRef sale, long long onlineId) override {
        // The wait comes before the real call, so until the gate opens the store still holds the
        // sale as unsynchronised although the back office has answered.
        co_await m_gate;
        co_return co_await m_real.markSynchronised(sale, onlineId);
    }

private:
    // Not owned: the gate has to outlive these marks, so the test declares it first.
    EventGate& m_gate;
};

} // namespace

// A sale this till is sending now (a take-away checkout's background post)
// is shown and counted as being sent, never as "answer unknown": nothing to
// check on the back office. It is not sent again, and the list drops it when
// its post has ended. The post runs until the test lets it end.
TEST_F(NonSyncPageTest, ASaleThisTillIsSendingIsShownAsBeingSentAndPostedOnce) {
    const auto ids = store(1);
    const std::string path = "/connector/api/sell";
    m_fake.script("POST", path, FakeReply::json(200, {{"success", 1}, {"id", 4100}}));
    RecordingShellEvents shell;
    ShellEvents::install(&shell);
    // Read back from the store, so that the payload and the expected texts use the invoice number
    // the store holds.
    const SellModel sale = runTask(SellController().getSells(ids[0])).front();
    EventGate postEnds;
    MarksHeldBeforeTheMark marks(StoreSyncMarks::shared(), postEnds);
    SalePosting posting(SalePoster::service(), marks);
    // Posts the sale without the page, with the payload builder of the page's own state.
    auto background =
        posting.post(SaleRef{ids[0], sale.invoiceNo}, NonSyncPageState::syncPayload(sale), std::nullopt);
    // Once the request is at the fake, the sale is claimed and its post cannot finish before the
    // gate opens. Building the page earlier could show the sale as merely waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_fake.requestsTo(path).size() == 1; }));

    NonSyncPage& p = page();
    // Every text the page shows, and what the shell was told.
    const auto shown = [&] {
        std::string all = shell.allMessages();
        for (QLabel* label : p.findChildren<QLabel*>())
            if (label->isVisible())
                all += label->text().toStdString() + "\n";
        for (QTableWidget* table : {p.table(), p.unknownTable()})
            if (table->isVisible())
                for (int row = 0; row < table->rowCount(); ++row)
                    for (int column = 0; column < 5; ++column)
                        all += table->item(row, column)->text().toStdString() + "\n";
        return all;
    };
    ASSERT_EQ(p.table()->rowCount(), 1);
    const QString marked = p.table()->item(0, 0)->text();
    EXPECT_EQ(marked.toStdString(), sale.invoiceNo + " (being sent now)");
    EXPECT_FALSE(p.unknownTable()->isVisible());
    EXPECT_EQ(row(ids[0])->findChild<QToolButton*>("onBackOffice"), nullptr);
    // The marked number shows whole, with the whole row, at each screen size.
    for (const QSize& size : shopWindowSizes()) {
        SCOPED_TRACE(size.width());
        p.resize(size);
        QTest::qWait(20);
        saveShot(&p, "being_sent");
        const QRect cell = p.table()->visualRect(p.table()->model()->index(0, 0));
        // The column must be at least as wide as the marked number, and the next line keeps all
        // columns together within the viewport, so one cannot be met at the cost of the other.
        EXPECT_GE(cell.width(), p.table()->fontMetrics().horizontalAdvance(marked));
        EXPECT_LE(p.table()->horizontalHeader()->length(), p.table()->viewport()->width());
    }

    p.findChild<QPushButton*>("Sync All Orders")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.state()->isSyncing(); }, 10000));
    ASSERT_FALSE(shell.messages().empty());
    // The sale in flight has a count of its own, so it is neither a success nor a failure of this
    // run.
    EXPECT_EQ(shell.messages().back().text, "Sync All: 0 sent, 0 failed, 1 being sent now.");
    EXPECT_EQ(shell.messages().back().kind, MessageKind::information);
    // Looked up afresh, so the press does not rely on the row widgets having outlived the Sync
    // All.
    row(ids[0])->findChild<QToolButton*>("sync")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.state()->isSyncing(); }, 10000));
    EXPECT_EQ(shell.messages().back().text, "Invoice " + sale.invoiceNo + " is being sent already.");
    EXPECT_EQ(shell.messages().back().kind, MessageKind::information);
    EXPECT_THAT(shown(), ::testing::Not(::testing::HasSubstr("answer unknown")));
    EXPECT_EQ(m_fake.requestsTo(path).size(), 1u) << "the post ran all along";

    // The post's end reloads the list: the sale is synchronised.
    postEnds.open(1);
    // No button is pressed here: the page has to notice the end of a post it did not start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.state()->sells().empty(); }, 10000));
    EXPECT_EQ(shownPage(), "Empty");
    // 4100 is the id scripted in the fake's reply, now stored with the local sale.
    EXPECT_EQ(runTask(SellController().getSells(ids[0])).front().onlineSaleId, 4100);
    EXPECT_EQ(m_fake.requestsTo(path).size(), 1u);
    EXPECT_THAT(shown(), ::testing::Not(::testing::HasSubstr("answer unknown")));
    ShellEvents::uninstall(&shell);
}
