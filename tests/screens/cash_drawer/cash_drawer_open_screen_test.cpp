/*
 * Drives the cash drawer screen as a cashier would, by button clicks and dialog text, against fake
 * receipt printers, a scripted back office, a local store and, in one test, a private CUPS server.
 * A test saves its printers, opens a screen, waits for the first load of the log and then goes
 * through the reason dialog. The outcome is read from the shell message, the table, the stored
 * rows and the requests that reached the back office. Together the tests pin the order of pulse,
 * local insert and sync, and what remains when one of these steps fails.
 */
#include "byte_text.h"
#include "controller/cash_drawer_controller.h"
#include "fake_back_office_fixture.h"
#include "fake_receipt_printer.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/timers.h"
#include "printing/raw_printer.h"
#include "private_cups.h"
#include "recording_shell_events.h"
#include "screens/cash_drawer/cash_drawer_open_screen.h"
#include "screens/widgets/app_button.h"
#include "state/cash_drawer/cash_drawer_open_screen_state.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The exact bytes a network printer receives, as spaced hex. A job for an installed printer
// carries only the last five of them, which the CUPS test spells out itself.
const std::string pulseOnTheWire = "1b 40 1c 2e 1b 70 00 19 fa";
const std::string failedPrefix = "Failed to open cash drawer: ";
// The repeated "Exception: " is part of the text the cashier reads. These messages are compared
// whole, so a change to the wording at one level of wrapping breaks the tests.
const std::string printerOff =
    failedPrefix + "Exception: Printer error: Exception: Failed to connect to network printer";
// Expected when the row is in the store but the sync could not even be attempted properly, as with
// no credentials or a malformed base URL. A 500 reply or a dead address does not lead here.
const std::string partial = failedPrefix + "Exception: Local insert successful, but online sync failed";

// Builds a record for seeding the log without a drawer being opened.
CashDrawerModel opening(std::optional<std::string> reason) {
    // One instant fills all three time fields, so the row reads 2024-05-01 and 14:05:09 whichever
    // field the table takes. The fraction must not show up in the cell.
    const DateTime at = DateTime::fromLocal(2024, 5, 1, 14, 5, 9, 250000);
    return CashDrawerModel{0, "earlier", std::move(reason), at, at, at};
}

std::vector<std::string> rowOf(const QTableWidget* table, int row) {
    std::vector<std::string> cells;
    for (int column = 0; column < table->columnCount(); ++column)
        cells.push_back(table->item(row, column) ? table->item(row, column)->text().toStdString() : "<none>");
    return cells;
}

} // namespace

class CashDrawerOpenScreenTest : public BackOfficeTest {
protected:
    // The timers and the shell events are process-wide, so what is changed here has to be undone
    // in TearDown.
    void SetUp() override {
        BackOfficeTest::SetUp();
        // The copy must be taken before the first change below, or TearDown would restore the
        // shortened times.
        m_durations = Timers::durations();
        // Presses follow each other faster than a cashier's.
        Timers::durations().pressGuardMs = 0;
        Timers::durations().buttonLoadingMs = 0;
        // Half a second bounds each failed connection attempt, well inside the ten seconds
        // openDrawer waits.
        Settings::instance().setDouble(SettingsKeys::printerConnectTimeoutSeconds, 0.5);
        // This name comes back in the Username column of openings made through the screen; seeded
        // rows say "earlier" instead.
        Settings::instance().setString(SettingsKeys::username, "cashier");
        ShellEvents::install(&m_shell);
    }
    void TearDown() override {
        ShellEvents::uninstall(&m_shell);
        // The private server's socket path is replaced before the server object is destroyed, so
        // the printing code is not left with the path of a server that is gone.
        RawPrinter::setServer("");
        m_cups.reset();
        Timers::durations() = m_durations;
        BackOfficeTest::TearDown();
    }

    // A screen whose first load of the log has ended.
    std::unique_ptr<CashDrawerOpenScreen> openScreen() {
        // The signal is connected only after construction, so this relies on the first load ending
        // later, in the event loop. A load that finished inside the constructor would leave the
        // count at 0 and the wait would time out.
        auto screen = std::make_unique<CashDrawerOpenScreen>();
        // Tests that open several screens in a loop need the count to start again for each one.
        m_finished = 0;
        QObject::connect(screen.get(), &CashDrawerOpenScreen::actionFinished, [this] { ++m_finished; });
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_finished == 1; }, 5000));
        EXPECT_FALSE(screen->state()->isLoading());
        return screen;
    }

    // A timeout is a non-fatal failure, so the caller still goes on to click.
    void waitForButton(AppButton* button) {
        EXPECT_TRUE(QTest::qWaitFor([button] { return !button->isLoading(); }, 2000));
    }

    // Opens the reason dialog by the screen's button.
    QDialog* showReasonDialog(CashDrawerOpenScreen& screen) {
        waitForButton(screen.openDrawerButton());
        screen.openDrawerButton()->click();
        // The dialog is already there when click() returns, so it is shown without blocking. The
        // result can be null, since the check below does not stop the test; callers test the
        // pointer.
        QDialog* dialog = screen.reasonDialog();
        EXPECT_TRUE(dialog && dialog->isVisible());
        return dialog;
    }

    // The field's object name is the same text as its placeholder, so rewording one without the
    // other breaks this lookup or the placeholder check.
    static QPlainTextEdit* reasonField(QDialog* dialog) {
        return dialog->findChild<QPlainTextEdit*>("Enter reason here...");
    }

    // The whole opening as the cashier does it; the message it ended with.
    std::string openDrawer(CashDrawerOpenScreen& screen, const QString& reason = {}) {
        QDialog* dialog = showReasonDialog(screen);
        if (!dialog)
            return "<no dialog>";
        // An empty reason leaves the field untouched, so text kept from an earlier cancel would be
        // sent along.
        if (!reason.isEmpty())
            reasonField(dialog)->setPlainText(reason);
        // Both counts are taken before the press, so that only what this opening causes is looked
        // at. After a first load m_finished is 1, and the wait ends at 2.
        const int before = m_finished;
        const size_t messages = m_shell.messages().size();
        dialog->findChild<AppButton*>("Open Drawer")->click();
        EXPECT_TRUE(QTest::qWaitFor([this, before] { return m_finished == before + 1; }, 10000));
        EXPECT_FALSE(screen.state()->isLoading());
        // Only a message added since the press counts; an older one is never returned as this
        // opening's result.
        return m_shell.messages().size() > messages ? m_shell.messages().back().text : "<no message>";
    }

    // Returns false with the reason in m_whyNoCups when no server can be started, so that the test
    // can skip itself instead of failing.
    bool startCups() {
        std::string whyNot;
        m_cups = PrivateCups::start(whyNot);
        if (m_cups)
            RawPrinter::setServer(m_cups->socketPath());
        else
            m_whyNoCups = whyNot;
        return m_cups != nullptr;
    }

    // Counts through the controller and not the table, because a partial opening stores a row that
    // the screen does not show.
    size_t storedOpenings() { return runTask(CashDrawerController().getCashDrawers()).size(); }

    RecordingShellEvents m_shell;
    // The timer settings as they were before SetUp changed them.
    Timers::Durations m_durations;
    // Stays null unless a test calls startCups.
    std::unique_ptr<PrivateCups> m_cups;
    std::string m_whyNoCups;
    // Number of actionFinished signals from the latest screen, where the first load is the first.
    int m_finished = 0;
};

// Both seeded openings carry the same instant, so their time cannot decide the order; the one
// added first must get number 1.
TEST_F(CashDrawerOpenScreenTest, TheLogListsOpeningsInStoreOrder) {
    runTask(CashDrawerController().addCashDrawer(opening("float check")));
    runTask(CashDrawerController().addCashDrawer(opening(std::nullopt)));
    auto screen = openScreen();
    const QTableWidget* table = screen->table();
    ASSERT_EQ(table->rowCount(), 2);
    std::vector<std::string> header;
    for (int column = 0; column < table->columnCount(); ++column)
        header.push_back(table->horizontalHeaderItem(column)->text().toStdString());
    EXPECT_EQ(header, (std::vector<std::string>{"S.No", "Username", "Date", "Time", "Reason"}));
    EXPECT_EQ(rowOf(table, 0),
              (std::vector<std::string>{"1", "earlier", "2024-05-01", "14:05:09", "float check"}));
    EXPECT_EQ(rowOf(table, 1), (std::vector<std::string>{"2", "earlier", "2024-05-01", "14:05:09", "-"}));
    EXPECT_TRUE(m_shell.messages().empty());
}

TEST_F(CashDrawerOpenScreenTest, CancelKeepsTheReasonForTheNextDialog) {
    FakeReceiptPrinter printer;
    SavedPrinter::saveAll({SavedPrinter::network("127.0.0.1", printer.port())});
    auto screen = openScreen();
    QDialog* first = showReasonDialog(*screen);
    ASSERT_TRUE(first);
    EXPECT_EQ(reasonField(first)->placeholderText(), "Enter reason here...");
    reasonField(first)->setPlainText("change for 500");
    first->findChild<AppButton*>("Cancel")->click();
    // The first dialog has to be gone before the button is pressed again, or the second lookup
    // could return the old one.
    EXPECT_TRUE(QTest::qWaitFor([&screen] { return screen->reasonDialog() == nullptr; }, 2000));
    EXPECT_EQ(printer.accepted(), 0u) << "Cancel opens nothing";

    QDialog* second = showReasonDialog(*screen);
    ASSERT_TRUE(second);
    EXPECT_EQ(reasonField(second)->toPlainText(), "change for 500");
    second->findChild<AppButton*>("Cancel")->click();
}

// Every record gets the pulse, whatever its flags; one opening is recorded
// with the user, the reason and the time, and the reason is cleared after.
TEST_F(CashDrawerOpenScreenTest, EveryPrinterIsPulsedAndOneOpeningRecorded) {
    signIn();
    // The inactive printer listens like the other, so a pulse that was skipped because of its flag
    // would be noticed.
    FakeReceiptPrinter first, inactive;
    SavedPrinter off = SavedPrinter::network("127.0.0.1", inactive.port());
    off.setActive(false);
    SavedPrinter::saveAll({SavedPrinter::network("127.0.0.1", first.port()), off});
    // A fixed time lets the new row be compared exactly, down to 09:15:30.
    FakeClock clock(DateTime::fromLocal(2024, 6, 2, 9, 15, 30));
    Clock::setInstance(&clock);
    auto screen = openScreen();
    EXPECT_EQ(openDrawer(*screen, "change for 500"), "Cash Drawer Opened Successfully!");
    EXPECT_EQ(m_shell.messages().back().kind, MessageKind::success);
    // The success message can appear before the fake printers have read everything, so the bytes
    // are compared only once each connection has ended.
    ASSERT_TRUE(first.waitForEnded(1, 5s));
    ASSERT_TRUE(inactive.waitForEnded(1, 5s));
    EXPECT_EQ(hexOf(first.connections()[0].bytes), pulseOnTheWire);
    EXPECT_EQ(hexOf(inactive.connections()[0].bytes), pulseOnTheWire);
    ASSERT_EQ(screen->table()->rowCount(), 1);
    EXPECT_EQ(rowOf(screen->table(), 0),
              (std::vector<std::string>{"1", "cashier", "2024-06-02", "09:15:30", "change for 500"}));
    ASSERT_EQ(m_fake.requestsTo("/connector/api/cash-drawer").size(), 1u);
    // Taking the last request of all also shows that nothing is sent to the back office after the
    // opening is posted.
    EXPECT_EQ(m_fake.requests().back().json()["reason"], "change for 500");
    EXPECT_TRUE(screen->state()->reason().isEmpty());

    QDialog* next = showReasonDialog(*screen);
    ASSERT_TRUE(next);
    EXPECT_TRUE(reasonField(next)->toPlainText().isEmpty()) << "an opening clears the field";
    next->findChild<AppButton*>("Cancel")->click();
}

// The fakes and the store are shared by the cases and not reset, so the zero counts hold for the
// whole run up to that point. With no printers the message comes without the usual failure prefix.
TEST_F(CashDrawerOpenScreenTest, AFailingPrinterStopsTheRunAndRecordsNothing) {
    signIn();
    FakeReceiptPrinter refusing(FakeReceiptPrinter::Mode::refuse);
    FakeReceiptPrinter later;
    struct Case {
        const char* name;
        std::vector<SavedPrinter> printers;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"first printer off",
         {SavedPrinter::network("127.0.0.1", refusing.port()),
          SavedPrinter::network("127.0.0.1", later.port())},
         printerOff},
        // A blank address is tried as typed, never as the installed printer of its name.
        {"blank address",
         {*SavedPrinter::fromText(R"({"name":"receipt","ip":"","port":)" + std::to_string(later.port()) +
                                  "}"),
          SavedPrinter::network("127.0.0.1", later.port())},
         printerOff},
        {"no printers", {}, "No printers found! Please configure a printer."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SavedPrinter::saveAll(c.printers);
        auto screen = openScreen();
        EXPECT_EQ(openDrawer(*screen), c.message);
        EXPECT_EQ(m_shell.messages().back().kind, MessageKind::error);
        EXPECT_EQ(later.accepted(), 0u) << "the later printer gets no pulse";
        EXPECT_EQ(screen->table()->rowCount(), 0);
        EXPECT_EQ(storedOpenings(), 0u);
        EXPECT_TRUE(m_fake.requestsTo("/connector/api/cash-drawer").empty());
    }
}

// The store and the back office decide what the cashier reads once the
// drawer is open; the refusing or failing back office still counts as done.
TEST_F(CashDrawerOpenScreenTest, RecordingOutcomes) {
    // Picks how the back office is set up in the switch below.
    enum class BackOffice { failing, unreachable, noCredentials, invalidBaseUrl };
    struct Case {
        const char* name;
        BackOffice backOffice;
        std::string message;
        int rowsShown;
    };
    const std::vector<Case> cases = {
        {"server answers 500", BackOffice::failing, "Cash Drawer Opened Successfully!", 1},
        {"back office unreachable", BackOffice::unreachable, "Cash Drawer Opened Successfully!", 1},
        {"no stored credentials", BackOffice::noCredentials, partial, 0},
        {"invalid base URL", BackOffice::invalidBaseUrl, partial, 0},
    };
    FakeReceiptPrinter printer;
    SavedPrinter::saveAll({SavedPrinter::network("127.0.0.1", printer.port())});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store and one fake server. Without this reset a second row would
        // break the count of 1, and earlier credentials or the scripted 500 would leak into the
        // next case.
        execSql("DELETE FROM cash_drawer_history");
        execSql("DELETE FROM auth_requirements");
        m_fake.clearScripts();
        // The token is saved in each case, so only the credentials and the server's answer differ.
        saveToken();
        switch (c.backOffice) {
        case BackOffice::failing:
            storeCredentials();
            m_fake.script("POST", "/connector/api/cash-drawer", FakeReply::text(500, "<html>"));
            break;
        case BackOffice::unreachable:
            storeCredentials("http://127.0.0.1:1");
            break;
        case BackOffice::noCredentials:
            break;
        case BackOffice::invalidBaseUrl:
            storeCredentials("back-office.example");
            break;
        }
        auto screen = openScreen();
        EXPECT_EQ(openDrawer(*screen, "float"), c.message);
        EXPECT_EQ(screen->table()->rowCount(), c.rowsShown) << "a partial opening does not reload the log";
        EXPECT_EQ(storedOpenings(), 1u) << "stored locally in every case";
    }
    // One pulse for each of the four cases, so the partial openings reached the printer too.
    EXPECT_TRUE(printer.waitForEnded(cases.size(), 5s));
}

TEST_F(CashDrawerOpenScreenTest, AFailedLocalWriteIsReportedAfterThePulse) {
    signIn();
    FakeReceiptPrinter printer;
    SavedPrinter::saveAll({SavedPrinter::network("127.0.0.1", printer.port())});
    auto screen = openScreen();
    // The table is dropped only after the screen has loaded, since otherwise the first load would
    // fail instead of the insert.
    execSql("DROP TABLE cash_drawer_history");
    const std::string message = openDrawer(*screen, "float");
    // Only the start and the table's name are checked, which leaves the database's own wording
    // free.
    EXPECT_EQ(message.rfind(failedPrefix + "Exception: ", 0), 0u) << message;
    EXPECT_NE(message.find("cash_drawer_history"), std::string::npos) << message;
    EXPECT_TRUE(printer.waitForEnded(1, 5s)) << "the drawer was pulsed first";
    // The sync comes after the local insert, so a failed insert means no request at all.
    EXPECT_TRUE(m_fake.requestsTo("/connector/api/cash-drawer").empty());
}

// The row goes in by SQL to get a date the parser rejects. One such row fails the whole load and
// leaves the table empty, yet the load still signals its end, which openScreen waits for.
TEST_F(CashDrawerOpenScreenTest, AnUnreadableStoredRowFailsTheLog) {
    execSql("INSERT INTO cash_drawer_history (username, reason, opening_date, opening_time, created_at) "
            "VALUES ('a', '', 'not a date', '10:00:00', '2024-05-01T10:00:00.000')");
    // The capture has to exist before the screen does, because the load starts with it.
    LogCapture log;
    auto screen = openScreen();
    ASSERT_EQ(m_shell.messages().size(), 1u);
    EXPECT_EQ(m_shell.messages()[0].text.rfind("Error loading history: Exception: ", 0), 0u)
        << m_shell.messages()[0].text;
    EXPECT_EQ(screen->table()->rowCount(), 0);
    EXPECT_TRUE(log.contains("❌ Error loading cash drawer history: "));
}

TEST_F(CashDrawerOpenScreenTest, InstalledPrinterMissingOrRefusingItsJob) {
    if (!startCups())
        GTEST_SKIP() << "no private CUPS server: " << m_whyNoCups;
    signIn();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"no-such-queue",
         failedPrefix + "Exception: Printer error: Exception: Failed to connect to USB printer"},
        {PrivateCups::pausedQueue,
         failedPrefix + "Exception: Printer error: Exception: Failed to print to USB printer: paused ("},
    };
    for (const auto& [queue, expected] : cases) {
        SCOPED_TRACE(queue);
        SavedPrinter::saveAll({SavedPrinter::installed(queue)});
        auto screen = openScreen();
        const std::string message = openDrawer(*screen);
        // Compared by its start, as the paused queue's message goes on after the bracket with text
        // that is not fixed here.
        EXPECT_EQ(message.rfind(expected, 0), 0u) << message;
        EXPECT_EQ(storedOpenings(), 0u);
    }

    SavedPrinter::saveAll({SavedPrinter::installed(PrivateCups::receiptQueue)});
    auto screen = openScreen();
    EXPECT_EQ(openDrawer(*screen), "Cash Drawer Opened Successfully!");
    const auto job = m_cups->waitForJob(PrivateCups::receiptQueue, 1, 10s);
    ASSERT_TRUE(job);
    EXPECT_EQ(hexOf(*job), "1b 70 00 19 fa") << "the raw job is the pulse alone";
    // No reason was typed, so the log shows the dash.
    EXPECT_EQ(rowOf(screen->table(), 0)[4], "-");
}
