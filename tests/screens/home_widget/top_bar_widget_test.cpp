/*
 * Drives the top bar, the dialogs that open and close a register, the register card and the cash
 * drawer button as real widgets, and checks what they show, post and navigate to. The three
 * fixtures build on one another: the first stubs the collaborators and records into its own
 * members, the second puts a fake back office behind the dialogs, the third adds a seeded register
 * and a fake receipt printer. A case finds widgets by object name, feeds them keys, clicks or a
 * paste, lets time pass and compares texts, messages, routes and request bodies. Two clocks
 * matter: m_timers->advance moves the fake one that spaces keys and presses, while QTest::qWait
 * runs the real event loop in which coroutines and sockets progress.
 */
#include "screens/home_widget/top_bar_widget.h"

#include "controller/auth_requirements_controller.h"
#include "fake_back_office.h"
#include "fake_connectivity.h"
#include "helpers/app_globals.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "recording_shell_events.h"
#include "screens/app_navigator.h"
#include "screens/home_widget/dialog_keys.h"
#include "screens/home_widget/top_bar_sub_widget/cash_drawer_button.h"
#include "screens/home_widget/top_bar_sub_widget/close_register_dialog.h"
#include "screens/home_widget/top_bar_sub_widget/open_register_modal.h"
#include "screens/home_widget/top_bar_sub_widget/register_card.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/icon_button_widget.h"
#include "shell_fixture.h"
#include "fake_receipt_printer.h"
#include "api/register_service.h"
#include "printing/saved_printer.h"
#include "state/home_widget/top_bar_sub_widget/cash_drawer_button_state.h"
#include "state/home_widget/top_bar_sub_widget/close_register_dialog_state.h"
#include "state/home_widget/top_bar_sub_widget/open_register_modal_state.h"
#include "state/home_widget/top_bar_widget_state.h"

#include <QClipboard>
#include <QCoro/QCoroTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>

namespace {

// Builds a register report from fixed defaults. merge_patch replaces or adds the keys given in
// changes and would remove a key given as null. The 480 expected in hand is the base of the
// figures in the register card and close dialog cases.
RegisterModel registerWith(Json changes = Json::object()) {
    Json report = {{"username", "cashier"}, {"name", "Main Shop"}, {"expected_cash_in_hand", 480}};
    report.merge_patch(changes);
    return RegisterModel::fromJson(report);
}

// Returns a marker instead of an empty text when no such field exists, so a failed comparison
// tells a missing field from an empty one.
QString textOf(QWidget* root, const QString& name) {
    auto* edit = root->findChild<QLineEdit*>(name);
    return edit ? edit->text() : QStringLiteral("<none>");
}

// A text put into an amount field as a cashier does: keys, or a paste over
// what the field holds.
struct Entry {
    // UTF-8, and converted with fromStdString before use, so non-ASCII digits arrive as real
    // characters.
    std::string text;
    // Defaults to typing, so {"150"} means keys and {"150", true} a paste.
    bool pasted = false;
};

// Typed at a person's pace (120 ms a key on the fake clock), so that no run
// of keys is taken for a scanner's.
void enter(QLineEdit* field, const Entry& entry, FakeTimers& timers) {
    // Focus and selection come first, so the first key or the paste replaces the old content
    // instead of adding to it.
    field->setFocus();
    field->selectAll();
    if (!entry.pasted) {
        // An empty text has no keys to send, so Backspace deletes the selection; without it the
        // field would keep its old content.
        if (entry.text.empty())
            QTest::keyClick(field, Qt::Key_Backspace);
        // Key by key, also the characters QTest::keyClicks takes only in ASCII.
        for (const QChar c : QString::fromStdString(entry.text)) {
            // The key code comes from the upper-case character and the inserted text from the
            // character itself, so an Arabic-Indic digit reaches the field as it stands.
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
            timers.advance(120);
        }
        return;
    }
    // The paste reaches the field as one insertion, with no key times in it. The clipboard is
    // shared by the whole process and keeps this text afterwards.
    QGuiApplication::clipboard()->setText(QString::fromStdString(entry.text));
    QTest::keySequence(field, QKeySequence::Paste);
}

// The open dialog shows this text alone; the close dialog puts the field's label in front, as in
// "Closing Amount: " followed by it.
const std::string notANumber = "Please enter a number, such as 12.50";
// Two megabytes of digits: a field keeps the first 32,767.
const std::string twoMegabytes(2'000'000, '7');

} // namespace

// Base of the fixtures below. Its stubs answer from members and record into them, so a test sets
// m_answer or m_monitor before it builds a widget and reads m_amounts, m_posted and m_shell
// afterwards.
class TopBarWidgetTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Set to 0 so that two clicks with no time between them are told apart by the widget's own
        // state, as in the case that clicks Close Register twice.
        Timers::durations().pressGuardMs = 0;
        Timers::durations().buttonLoadingMs = 0;
        // A location is chosen: the bar opens no load-data screen by itself.
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 2);
        // Paired with the uninstall in TearDown. The same recorder is also handed over as the
        // shell collaborator, so both ways of reaching the shell end in one log.
        ShellEvents::install(&m_shell);
    }
    // Presses a button and lets its short loading look pass.
    void press(QWidget* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        m_timers->advance(250); // past the press guard too
    }
    // Undoes SetUp in reverse, before the base class tears down. The roles are global and some
    // cases fill them, so they are emptied here to keep hidden items out of the next test.
    void TearDown() override {
        ShellEvents::uninstall(&m_shell);
        AppGlobals::userRoles.clear();
        ShellTest::TearDown();
    }
    // Builds and shows a top bar over the stubs. The register answer and the network state are
    // used from the moment it is shown, so a test that wants others must set m_answer and
    // m_monitor before calling this.
    TopBarWidget* bar() {
        TopBarWidgetState::Collaborators with;
        with.shell = &m_shell;
        with.monitor = m_monitor;
        with.routeName = [] { return std::string(); };
        // A plain lambda that calls a static coroutine, not a coroutine itself: the captures of a
        // coroutine lambda live in the closure and dangle if that closure is destroyed while the
        // coroutine is suspended. A pointer passed as a parameter is kept in the coroutine's own
        // frame.
        with.getCurrentRegister = [this](long long) { return answer(this); };
        auto* widget = own(new TopBarWidget(new TopBarWidgetState(with), nullptr));
        widget->resize(1400, 64);
        widget->show();
        return widget;
    }
    // The close dialog over one open register at location 6, whose close the server refuses.
    CloseRegisterDialog* closeDialogAtLocation6() {
        // Replaces the location 2 chosen in SetUp before the dialog state is built; the close that
        // is posted must carry this 6.
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 6);
        CloseRegisterDialogState::Collaborators with;
        with.shell = &m_shell;
        // Hands back the same single register whatever location is asked for.
        with.fetchOpenRegisters = [](long long) { return openRegisters(); };
        with.hasNonSync = [] { return noNonSync(); };
        with.closeRegister = [this](Json map) { return refuseClose(this, std::move(map)); };
        auto* dialog = own(new CloseRegisterDialog(new CloseRegisterDialogState(with), nullptr));
        dialog->show();
        return dialog;
    }
    static QCoro::Task<Json> answer(TopBarWidgetTest* test) { co_return test->m_answer; }
    // Stands in for the request that opens a register: records the amount and answers at once,
    // with no suspension.
    static QCoro::Task<Json> create(TopBarWidgetTest* test, double amount) {
        test->m_amounts.push_back(amount);
        co_return Json{{"ok", true}};
    }
    static QCoro::Task<std::vector<RegisterModel>> openRegisters() {
        co_return std::vector<RegisterModel>{registerWith()};
    }
    static QCoro::Task<bool> noNonSync() { co_return false; }
    // Records the map before it suspends, so a second close started within the wait would show up
    // as a second entry in m_posted. The map is taken by value because the caller's copy may be
    // gone by the time the coroutine resumes.
    static QCoro::Task<bool> refuseClose(TopBarWidgetTest* test, Json map) {
        test->m_posted.push_back(map);
        // The back office takes a while, so a second press meets the first close.
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        co_return false;
    }
    // Amounts that create was called with, in order; empty means that nothing was submitted.
    std::vector<double> m_amounts;
    // Maps that refuseClose was called with, one for each close that was started.
    std::vector<Json> m_posted;

    // Routes and messages pile up here for the whole test and are not reset between table rows, so
    // loops compare against a count taken beforehand.
    RecordingShellEvents m_shell;
    // Shared with the bar's state, so a test can still report a network change after the bar is
    // built.
    std::shared_ptr<FakeConnectivity> m_monitor = std::make_shared<FakeConnectivity>();
    // By default the register is open, so the bar raises no open-register dialog; the closed case
    // replaces this before it calls bar().
    Json m_answer = Json{{"register_open", true}};
};

TEST_F(TopBarWidgetTest, AHiddenKeyRemovesOnlyItsOwnItem) {
    // Pairs a role key with the object name of the item it hides. The two often differ, as with
    // "nonSynced" and "NonSync", and findChild needs the object name exactly as the widget sets
    // it.
    const std::vector<std::pair<std::string, QString>> items = {
        {"closeRegister", "CloseRegister"},
        {"runningOrder", "RunningOrder"},
        {"last10Sales", "last10Sales"},
        {"nonSynced", "NonSync"},
        {"stock", "Stock"},
        {"openDrawer", "OpenDrawer"},
        {"weightScale", "WeightScaleToggle"},
        {"language", "Languange"},
        {"setting", "Setting"},
    };
    for (const auto& [key, name] : items) {
        SCOPED_TRACE(key);
        // userRoles lists what is hidden, not what is allowed. With {"stock"} the Stock item must
        // be missing and the other eight present.
        AppGlobals::userRoles = {key};
        TopBarWidget* widget = bar();
        for (const auto& [other, otherName] : items)
            EXPECT_EQ(widget->findChild<QWidget*>(otherName) != nullptr, other != key)
                << otherName.toStdString();
        // The menu hangs on the Setting item, so hiding that item takes the menu away as well.
        EXPECT_EQ(widget->menu() != nullptr, key != "setting");
    }
    // Entries inside the menu have keys of their own: with these two hidden the menu still exists
    // and holds the eight entries below, compared in order.
    AppGlobals::userRoles = {"settingMenu", "logOut"};
    TopBarWidget* widget = bar();
    QStringList entries;
    for (QAction* action : widget->menu()->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Expense", "Purchase", "Customer Due", "Product", "Cash Drawer",
                                    "Kitchen Display", "Load Data", "Back Office"}));
}

TEST_F(TopBarWidgetTest, ButtonsAndMenuOpenTheirScreensAndHomeStacks) {
    TopBarWidget* widget = bar();
    press(widget->findChild<QPushButton*>("RunningOrder"));
    press(widget->findChild<QPushButton*>("Stock"));
    press(widget->findChild<QToolButton*>("Home"));
    press(widget->findChild<QToolButton*>("Home"));
    // Triggers the action directly, so no popup has to be opened.
    widget->menu()->findChild<QAction*>("Kitchen Display")->trigger();
    const Route home{RouteNames::homeScreen, nullptr, {}};
    // The whole log is compared, so an extra or missing navigation fails too. Two presses on Home
    // must give two home routes; the second is not swallowed.
    EXPECT_EQ(m_shell.routes(), (std::vector<Route>{{RouteNames::runningOrdersPage, nullptr, {}},
                                                    {RouteNames::stockScreen, nullptr, {}},
                                                    home,
                                                    home,
                                                    {RouteNames::kitchenDisplayPage, nullptr, {}}}));
}

TEST_F(TopBarWidgetTest, WeighingToggleKeepsItsNameAndChangesItsLabel) {
    TopBarWidget* widget = bar();
    // Looked up by its object name, which stays the same while the label changes; a name that
    // followed the label would break such lookups after the first press.
    auto* toggle = widget->findChild<AppButton*>("WeightScaleToggle");
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->text(), "WS - Qty");
    press(toggle);
    EXPECT_EQ(toggle->text(), "WS - Price");
    // The choice is also written to the settings, not just to the label.
    EXPECT_EQ(Settings::instance().getString(SettingsKeys::weightScale), "Price");
}

TEST_F(TopBarWidgetTest, StatusDotIsYellowThenFollowsTheNetwork) {
    // Set before the bar exists, so the first check made on showing finds the device offline.
    m_monitor->set({ConnectivityKind::none});
    TopBarWidgetState::Collaborators with;
    with.shell = &m_shell;
    with.monitor = m_monitor;
    with.routeName = [] { return std::string(); };
    with.getCurrentRegister = [this](long long) { return answer(this); };
    // Built by hand because bar() shows the widget at once, and the yellow state can be read only
    // before show().
    auto* widget = own(new TopBarWidget(new TopBarWidgetState(with), nullptr));
    EXPECT_EQ(widget->statusDot()->property("statusColour").toString(), "#FFEB3B") << "checking until shown";
    widget->show();
    EXPECT_EQ(widget->statusDot()->property("statusColour").toString(), "#F44336");
    EXPECT_THAT(widget->statusDot()->toolTip().toStdString(),
                ::testing::HasSubstr("Your device is offline. You can still make sales"));
    // Reported while the bar is on screen: the dot must turn green and drop its offline tooltip
    // without being built again.
    m_monitor->report({ConnectivityKind::wifi});
    EXPECT_EQ(widget->statusDot()->property("statusColour").toString(), "#4CAF50");
    EXPECT_TRUE(widget->statusDot()->toolTip().isEmpty());
}

TEST_F(TopBarWidgetTest, ClosedRegisterShowsTheOpenDialogThatOnlyTheAnswerCloses) {
    // The cash figure comes as a string and must appear unchanged in the label.
    m_answer = {{"register_open", false}, {"cash_returned_to_cash_box", "120.00"}};
    bar();
    // Nothing has opened yet when bar() returns to the test as far as it can rely on; one turn of
    // the event loop lets the answer be handled and the dialog come up.
    QTest::qWait(0);
    auto* modal = QApplication::activeModalWidget()
                      ? qobject_cast<OpenRegisterModal*>(QApplication::activeModalWidget())
                      : nullptr;
    ASSERT_TRUE(modal);
    // Handed to the fixture's window list because the dialog refuses to close by itself and the
    // test has no answer that would end it.
    m_windows.emplace_back(modal);
    auto* cash = modal->findChild<QLabel*>("CashReturned");
    ASSERT_TRUE(cash);
    EXPECT_EQ(cash->text(), "Cash returned from last register: 120.00");
    // Escape rejects an ordinary QDialog, and QWidget::close returns false when the close event is
    // ignored. Both ways out must leave the dialog visible.
    QTest::keyClick(modal, Qt::Key_Escape);
    EXPECT_FALSE(modal->close());
    EXPECT_TRUE(modal->isVisible());
    ASSERT_TRUE(modal->parentWidget());
    EXPECT_TRUE(modal->parentWidget()->findChild<QWidget*>("OpenRegisterShade"));
}

TEST_F(TopBarWidgetTest, OpenDialogWithoutCashLineSubmitsAndCloses) {
    auto* host = own(new QWidget());
    host->resize(800, 600);
    host->show();
    std::vector<double>& amounts = m_amounts;
    OpenRegisterModalState::Collaborators with;
    with.shell = &m_shell;
    with.createRegister = [this](long long, double amount) { return create(this, amount); };
    // QPointer turns null if the dialog is deleted, so the wait below can test for "gone or
    // hidden" without touching a dead object.
    QPointer<OpenRegisterModal> modal =
        OpenRegisterModal::show(host, new OpenRegisterModalState(2, std::nullopt, with));
    // With std::nullopt for the returned cash the line is not created at all, rather than left
    // blank.
    EXPECT_FALSE(modal->findChild<QLabel*>("CashReturned"));
    auto* field = modal->findChild<QLineEdit*>("InitialAmount");
    auto* submit = modal->findChild<AppButton*>("Submit");
    field->clear();
    press(submit);
    EXPECT_TRUE(amounts.empty()) << "an empty amount is not submitted";
    QTest::keyClicks(field, "40");
    press(submit);
    EXPECT_EQ(amounts, std::vector<double>{40});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modal || !modal->isVisible(); }, 2000));
    // The shade lies on the host, not in the dialog, so its removal is checked separately once
    // pending work has run.
    FakeTimers::settle();
    EXPECT_FALSE(host->findChild<QWidget*>("OpenRegisterShade"));
}

// The open-register dialog against the fake back office: what reaches it
// is what the cashier pressed Submit for.
class OpenRegisterKeysTest : public TopBarWidgetTest {
protected:
    void SetUp() override {
        TopBarWidgetTest::SetUp();
        // A fatal failure in SetUp makes googletest skip the test body, so no case runs without
        // its server. The base URL is read only after this call.
        ASSERT_TRUE(m_fake.listen());
        runTask(AuthRequirementsController().insertAuthData(m_fake.baseUrl(), FakeBackOffice::demoClientId,
                                                            FakeBackOffice::demoClientSecret));
        Settings::instance().setSealed(SettingsKeys::token, FakeBackOffice::demoToken);
    }
    // The keys `gapMs` apart into the field, then Enter `enterAfterMs` after
    // the last, and time for whatever Enter started to reach the back office.
    void keysThenEnter(QLineEdit* field, const std::string& keys, int gapMs, int enterAfterMs) {
        for (const char c : keys) {
            QTest::keyClick(field, c);
            m_timers->advance(gapMs);
        }
        m_timers->advance(enterAfterMs);
        QTest::keyClick(field, Qt::Key_Return);
        m_timers->advance(300);
        QTest::qWait(50);
    }
    // Requests seen since the last clearRequests on the fake, so a size of 1 means exactly one
    // attempt to open a register.
    std::vector<RecordedRequest> openings() const {
        return m_fake.requestsTo("/connector/api/cash-register");
    }

    FakeBackOffice m_fake;
};

TEST_F(OpenRegisterKeysTest, AScannedCodeIsNeitherSubmittedNorAcceptedAndThePersonsAmountIs) {
    auto* host = own(new QWidget());
    host->resize(1024, 768);
    host->show();
    QPointer<OpenRegisterModal> modal = OpenRegisterModal::show(host, 2, std::nullopt);
    auto* field = modal->findChild<QLineEdit*>("InitialAmount");
    auto* submit = modal->findChild<AppButton*>("Submit");
    ASSERT_TRUE(field && submit);

    // Thirteen keys 3 ms apart with Enter 3 ms later count as a scan: the code is taken out of the
    // field, which reads "0" again, and a message names the code.
    keysThenEnter(field, "4800001234511", 3, 3);
    EXPECT_TRUE(openings().empty()) << "the scanner's Enter submitted the code";
    EXPECT_TRUE(modal && modal->isVisible());
    EXPECT_EQ(field->text(), "0") << "a scan is no amount";
    ASSERT_FALSE(m_shell.messages().empty());
    EXPECT_EQ(m_shell.messages().back().text, DialogKeys::refusal("4800001234511"));

    // Typed 150 ms apart, long digits count as a person's entry and stay in the field.
    // 48,000,012,345 is above the limit of 10,000,000, so it is the press on Submit that gets
    // refused, with the range message.
    field->selectAll();
    keysThenEnter(field, "48000012345", 150, 150);
    EXPECT_EQ(field->text(), "48000012345");
    press(submit);
    QTest::qWait(50);
    EXPECT_TRUE(openings().empty());
    EXPECT_TRUE(modal && modal->isVisible());
    ASSERT_FALSE(m_shell.messages().empty());
    EXPECT_EQ(m_shell.messages().back().text, "Enter an opening amount between 0 and 10,000,000.");
    // The button must be back to its normal label, ready for another press.
    EXPECT_EQ(submit->text(), "Submit");

    // A valid amount in the same dialog. Enter, even a full second after the last key, still
    // submits nothing; only the press does.
    field->selectAll();
    keysThenEnter(field, "150", 150, 1000);
    EXPECT_TRUE(openings().empty()) << "Enter after a person's amount submits nothing either";
    press(submit);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modal || !modal->isVisible(); }, 3000));
    // Nothing was cleared during this test, so the one request also proves that the earlier
    // attempts sent none.
    ASSERT_EQ(openings().size(), 1u);
    EXPECT_EQ(openings()[0].json(), (Json{{"location_id", 2}, {"initial_amount", 150.0}}));
}

// The float typed, through the dialog against the fake back office: the
// amount posted is the one typed, or nothing is posted and the dialog says
// why and stays.
TEST_F(OpenRegisterKeysTest, TheOpeningCashPostedIsTheAmountTypedOrNothing) {
    struct Case {
        Entry entry;
        // std::nullopt means that the amount is refused; message is compared only then.
        std::optional<double> posted;
        std::string message;
    };
    // Blanks around a number are ignored, and exponent form is read, so "1.5e3" posts 1500.
    // Grouping commas make "10,000,000.005" not a number, which is why it gets that message and
    // not the range one. "1e400" does not fit a double, hex is not read, and blanks alone count as
    // no amount.
    const Case cases[] = {
        {{"150"}, 150.0, ""},
        {{"+5"}, 5.0, ""},
        {{" 12 "}, 12.0, ""},
        {{"1.5e3"}, 1500.0, ""},
        {{"-0"}, 0.0, ""},
        {{"\u0661\u0660\u0660"}, std::nullopt, notANumber}, // Arabic-Indic 100
        {{"10,000,000.005"}, std::nullopt, notANumber},
        {{"NaN"}, std::nullopt, notANumber},
        {{"inf"}, std::nullopt, notANumber},
        {{"1e400"}, std::nullopt, notANumber},
        {{"0x10"}, std::nullopt, notANumber},
        {{"abc"}, std::nullopt, notANumber},
        {{"   "}, std::nullopt, "Please enter an amount"},
        {{twoMegabytes, true}, std::nullopt, notANumber},
    };
    auto* host = own(new QWidget());
    host->resize(1024, 768);
    host->show();
    for (const Case& c : cases) {
        // Cut to 20 characters, or the pasted row would put two megabytes into the trace.
        SCOPED_TRACE(c.entry.text.substr(0, 20));
        // An accepted row leaves a register open in the fake, so the list is emptied to give each
        // row the same start.
        m_fake.data()["registers"] = Json::array();
        m_fake.clearRequests();
        const size_t messagesBefore = m_shell.messages().size();
        QPointer<OpenRegisterModal> modal = OpenRegisterModal::show(host, 2, std::nullopt);
        auto* field = modal->findChild<QLineEdit*>("InitialAmount");
        auto* submit = modal->findChild<AppButton*>("Submit");
        enter(field, c.entry, *m_timers);
        press(submit);
        if (c.posted) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !modal || !modal->isVisible(); }, 3000));
            // The body is then compared as text because -0.0 and 0.0 are equal as numbers, while
            // their dumps differ.
            ASSERT_EQ(openings().size(), 1u);
            // The body as sent: "-0" must not go out as -0.0.
            EXPECT_EQ(openings()[0].body, (Json{{"location_id", 2}, {"initial_amount", *c.posted}}).dump());
            EXPECT_EQ(m_shell.messages().size(), messagesBefore);
            continue;
        }
        QTest::qWait(50);
        EXPECT_TRUE(openings().empty());
        ASSERT_TRUE(modal && modal->isVisible()) << "a refused float keeps the dialog";
        // Exactly one new message: a refusal must neither stay silent nor be reported twice.
        ASSERT_EQ(m_shell.messages().size(), messagesBefore + 1);
        EXPECT_EQ(m_shell.messages().back().text, c.message);
        EXPECT_EQ(m_shell.messages().back().kind, MessageKind::error);
        EXPECT_EQ(submit->text(), "Submit");
        // Mended, the same dialog opens the register.
        enter(field, {"100"}, *m_timers);
        press(submit);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !modal || !modal->isVisible(); }, 3000));
        // Requests were cleared at the start of the row and the refused press sent none, so this
        // one belongs to the mended amount.
        ASSERT_EQ(openings().size(), 1u);
        EXPECT_EQ(openings()[0].json()["initial_amount"], 100.0);
    }
}

// The close dialog over the register that the fake back office holds open
// at location 6 with 350.50 expected in hand; a receipt printer is saved.
class CloseRegisterAmountsTest : public OpenRegisterKeysTest {
protected:
    void SetUp() override {
        OpenRegisterKeysTest::SetUp();
        // Keeps a failed connection to the printer well inside the 3-second waits used below.
        Settings::instance().setDouble(SettingsKeys::printerConnectTimeoutSeconds, 0.5);
        SavedPrinter::saveAll({SavedPrinter::network("127.0.0.1", m_printer.port())});
    }
    // A fresh dialog, the register open and the cashier signed in, once its
    // card has handed over the seeded figures.
    CloseRegisterDialog* openDialog() {
        Settings& settings = Settings::instance();
        settings.setInt(SettingsKeys::selectedLocationId, 6);
        // A close that goes through removes the username from the settings, so name and token are
        // put back for each dialog.
        settings.setString(SettingsKeys::username, FakeBackOffice::demoUsername);
        settings.setSealed(SettingsKeys::token, FakeBackOffice::demoToken);
        // The order matters: empty the list, open one register with 350.50 in hand, then drop the
        // recorded requests, so that closes() counts only what the new dialog sends.
        m_fake.data()["registers"] = Json::array();
        runTask(RegisterService().createRegister(6, 350.5));
        m_fake.clearRequests();
        // No stubs are given for fetching or closing registers, so both go to the fake back
        // office, where the body can be read as sent.
        CloseRegisterDialogState::Collaborators with;
        with.shell = &m_shell;
        with.hasNonSync = [] { return noNonSync(); };
        auto* dialog = own(new CloseRegisterDialog(new CloseRegisterDialogState(with), nullptr));
        dialog->show();
        // Typing before the card hands over its figures could be overwritten or closed with values
        // not yet set. 350.5 is exact in binary, so == is enough. EXPECT is used because ASSERT
        // cannot appear in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->state()->closingValues()[0] == 350.5; }, 3000));
        // A field gets keyboard focus only in an active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        return dialog;
    }
    // The object names of the fields are their full labels, symbol included.
    QLineEdit* closing(QWidget* dialog) { return dialog->findChild<QLineEdit*>("💵 Closing Amount"); }
    QLineEdit* deposit(QWidget* dialog) { return dialog->findChild<QLineEdit*>("💳 Cash Deposit"); }
    std::vector<RecordedRequest> closes() const { return m_fake.requestsTo("/connector/api/close-register"); }
    // Presses Close Register. Posted: the body sent, once the login screen
    // took the dialog's place. Refused: nothing sent or printed, the
    // cashier still signed in, the dialog open, and the message shown.
    void close(CloseRegisterDialog* dialog, const std::optional<std::array<double, 4>>& posted,
               const std::string& message) {
        // Both counts are taken before the click, since the shell's logs run on through the rows
        // of a table.
        const size_t messagesBefore = m_shell.messages().size();
        const size_t routesBefore = m_shell.routes().size();
        QTest::mouseClick(dialog->findChild<IconButtonWidget*>("Close Register"), Qt::LeftButton);
        if (posted) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 3000));
            // The printer's count covers the whole test, so the expected total grows by one with
            // each close that went through.
            ++m_printed;
            ASSERT_TRUE(QTest::qWaitFor([&] { return m_printer.accepted() == m_printed; }, 3000));
            EXPECT_EQ(m_shell.routes().size(), routesBefore + 1);
            ASSERT_EQ(closes().size(), 1u);
            // The array holds closing, deposit, balance and difference in that order. Typing 400
            // as closing amount gives 400, 0, 350.5 and 49.5. The comparison is on text, so key
            // order counts as well.
            EXPECT_EQ(closes()[0].body, (Json{{"closing_amount", (*posted)[0]},
                                              {"cash_deposited", (*posted)[1]},
                                              {"balance_retained", (*posted)[2]},
                                              {"difference_noticed", (*posted)[3]},
                                              {"location_id", 6}})
                                            .dump());
            EXPECT_FALSE(Settings::instance().getString(SettingsKeys::username));
            delete dialog; // the message of its report would come in the next case
            return;
        }
        // Real time for a request or a print job that should not have been started to arrive and
        // be noticed.
        QTest::qWait(100);
        EXPECT_TRUE(closes().empty());
        EXPECT_EQ(m_printer.accepted(), m_printed) << "a refused close prints nothing";
        EXPECT_EQ(Settings::instance().getString(SettingsKeys::username), FakeBackOffice::demoUsername);
        EXPECT_EQ(m_shell.routes().size(), routesBefore);
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(m_shell.messages().size(), messagesBefore + 1);
        EXPECT_EQ(m_shell.messages().back().text, message);
        EXPECT_EQ(m_shell.messages().back().kind, MessageKind::error);
    }

    // Shared by the rows of a test; its count of accepted connections is not reset between
    // dialogs.
    FakeReceiptPrinter m_printer;
    size_t m_printed = 0; // reports printed by the closes that went through
};

// What the closing amount or the deposit field holds once a text is typed
// or pasted into it, and what Close then posts or says.
TEST_F(CloseRegisterAmountsTest, WhatTheCardShowsIsPostedOrNothingIs) {
    using Values = std::array<double, 4>; // closing, deposit, balance, difference
    // The figures of an untouched card: the closing amount starts at the expected 350.50, nothing
    // is deposited, so all of it is retained and the difference is 0.
    const Values seeded{350.5, 0, 350.5, 0};
    const std::string closingRefused = "Closing Amount: " + notANumber;
    const std::string depositRefused = "Cash Deposit: " + notANumber;
    struct Case {
        bool closingField; // else the deposit
        Entry entry;
        // Compared before Close is pressed, so it shows what the field did with the entry by
        // itself.
        std::string shown; // what the field holds then
        std::optional<Values> posted;
        std::string message;
    };
    // Difference is closing minus 350.50, so "+5" gives -345.50; balance changes with the deposit,
    // so 100 leaves 250.50. Most unreadable pastes leave the seeded text in place and its figures
    // are posted. "10,000,000.005" and the long digits stay in the field and are refused at Close.
    // An emptied field posts its seeded value, and 350.51 is refused for being one cent above the
    // closing amount.
    const Case cases[] = {
        {true, {"400"}, "400", Values{400, 0, 350.5, 49.5}, ""},
        {true, {"+5"}, "+5", Values{5, 0, 350.5, -345.5}, ""},
        {true, {"-0", true}, "350.50", seeded, ""},
        {true, {"\u0661\u0660\u0660", true}, "350.50", seeded, ""},
        {true, {"10,000,000.005", true}, "10,000,000.005", std::nullopt, closingRefused},
        {true, {"NaN", true}, "350.50", seeded, ""},
        {true, {"inf", true}, "350.50", seeded, ""},
        {true, {"1e400", true}, "350.50", seeded, ""},
        {true, {"0x10", true}, "350.50", seeded, ""},
        {true, {"abc", true}, "350.50", seeded, ""},
        {true, {twoMegabytes, true}, std::string(32767, '7'), std::nullopt, closingRefused},
        {true, {""}, "", seeded, ""},
        {false, {"100"}, "100", Values{350.5, 100, 250.5, 0}, ""},
        {false, {"+5"}, "+5", Values{350.5, 5, 345.5, 0}, ""},
        {false, {"-0", true}, "0.00", seeded, ""},
        {false, {"\u0661\u0660\u0660", true}, "0.00", seeded, ""},
        {false, {"10,000,000.005", true}, "10,000,000.005", std::nullopt, depositRefused},
        {false, {"NaN", true}, "0.00", seeded, ""},
        {false, {"1e400", true}, "0.00", seeded, ""},
        {false, {"0x10", true}, "0.00", seeded, ""},
        {false, {twoMegabytes, true}, std::string(32767, '7'), std::nullopt, depositRefused},
        {false, {""}, "", seeded, ""},
        {false, {"350.51"}, "350.51", std::nullopt, "The cash deposit cannot be above the closing amount."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.closingField ? "closing " : "deposit ") + c.entry.text.substr(0, 20));
        CloseRegisterDialog* dialog = openDialog();
        QLineEdit* field = c.closingField ? closing(dialog) : deposit(dialog);
        ASSERT_TRUE(field);
        enter(field, c.entry, *m_timers);
        EXPECT_EQ(field->text().toStdString(), c.shown);
        close(dialog, c.posted, c.message);
        // A posted close has already deleted the dialog inside close(), so deleting it again here
        // would be a double delete.
        if (!c.posted)
            delete dialog;
    }
}

// The deposit is weighed against the closing amount as its field reads at
// Close, whichever was typed first; the balance retained still follows the
// deposit only.
TEST_F(CloseRegisterAmountsTest, ADepositAboveTheClosingAmountIsRefusedWhenEverTyped) {
    CloseRegisterDialog* dialog = openDialog();
    // Closing 500 and deposit 400 set the balance to 100. Lowering the closing amount to 300
    // leaves that 100 alone, but the deposit is now above it and Close refuses.
    enter(closing(dialog), {"500"}, *m_timers);
    enter(deposit(dialog), {"400"}, *m_timers);
    enter(closing(dialog), {"300"}, *m_timers);
    EXPECT_EQ(textOf(dialog, "💸 Balance Retained"), "100.00") << "the balance lags a later closing amount";
    close(dialog, std::nullopt, "The cash deposit cannot be above the closing amount.");
    // At 450 the deposit of 400 fits. The balance posted is still 100 from the time the deposit
    // was typed, and the difference is 450 - 350.50 = 99.50.
    enter(closing(dialog), {"450"}, *m_timers);
    close(dialog, std::array<double, 4>{450, 400, 100, 99.5}, "");

    // The previous dialog was deleted by its posted close, so a new one starts again from the
    // seeded figures.
    dialog = openDialog();
    enter(deposit(dialog), {"400"}, *m_timers);
    close(dialog, std::nullopt, "The cash deposit cannot be above the closing amount.");
    // Closing 500 now covers the deposit, but the balance still dates from 350.50 - 400 = -49.50,
    // so the second check refuses it.
    enter(closing(dialog), {"500"}, *m_timers);
    EXPECT_EQ(textOf(dialog, "💸 Balance Retained"), "-49.50");
    close(dialog, std::nullopt, "The balance retained cannot be negative: enter the cash deposit again.");
    // Typing the same 400 again works the balance out anew: 500 - 400 = 100, with a difference of
    // 500 - 350.50 = 149.50.
    enter(deposit(dialog), {"400"}, *m_timers);
    close(dialog, std::array<double, 4>{500, 400, 100, 149.5}, "");
}

TEST_F(TopBarWidgetTest, RegisterCardComputesAndHandsOverItsFigures) {
    std::vector<std::array<double, 4>> handed;
    auto* card = own(new RegisterCard(
        registerWith(), [&](double a, double b, double c, double d, const std::string&, const std::string&) {
            handed.push_back({a, b, c, d});
        }));
    // The constructor must not call back; the figures are handed over only after the card is
    // shown.
    EXPECT_TRUE(handed.empty());
    card->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handed.empty(); }, 1000));
    EXPECT_EQ(handed.back(), (std::array<double, 4>{480, 0, 480, 0}))
        << "seeded values after the first frame";

    auto* closing = card->findChild<QLineEdit*>("💵 Closing Amount");
    auto* deposit = card->findChild<QLineEdit*>("💳 Cash Deposit");
    ASSERT_TRUE(closing && deposit);
    struct Step {
        QLineEdit* field;
        const char* text;
        const char* balance;
        const char* difference;
    };
    const QString balance = "💸 Balance Retained";
    // The escaped bytes belong to the object name, so a lookup without them finds nothing.
    const QString difference = "⚠\xEF\xB8\x8F Difference Noticed";
    // Traced from 480 expected: closing 500 gives a difference of 20 and leaves the balance;
    // deposit 100 gives 500 - 100 = 400; closing 600 moves only the difference, to 120; an empty
    // deposit counts as 0, so the balance becomes 600; "abc" counts as the expected 480, so the
    // difference returns to 0 while the balance stays 600.
    for (const Step& s : {Step{closing, "500", "480.00", "20.00"}, Step{deposit, "100", "400.00", "20.00"},
                          Step{closing, "600", "400.00", "120.00"}, Step{deposit, "", "600.00", "120.00"},
                          Step{closing, "abc", "600.00", "0.00"}}) {
        SCOPED_TRACE(s.text);
        s.field->setText(s.text);
        EXPECT_EQ(textOf(card, balance), s.balance);
        EXPECT_EQ(textOf(card, difference), s.difference);
    }
    EXPECT_EQ(handed.back(), (std::array<double, 4>{480, 0, 600, 0}));
}

TEST_F(TopBarWidgetTest, RegisterCardLabelsMissingValuesAndSections) {
    // An empty report must still give a complete card: texts fall back to "N/A" and amounts to
    // 0.00. Neither card in this case is shown, and both are given a null callback.
    auto* bare = own(new RegisterCard(RegisterModel::fromJson(Json::object()), nullptr));
    for (const char* label : {"📅 Open Date:", "👤 Name:", "🔑 Username:", "🛠\xEF\xB8\x8F User Type:"})
        EXPECT_EQ(bare->findChild<QLabel*>(QString(label) + " value")->text(), "N/A") << label;
    EXPECT_EQ(bare->findChild<QLabel*>("💰 Opening Balance: value")->text(), "﷼ 0.00");
    EXPECT_EQ(textOf(bare, "💵 Closing Amount"), "0.00");
    EXPECT_EQ(textOf(bare, "⚠\xEF\xB8\x8F Difference Noticed"), "0.00");
    EXPECT_FALSE(bare->findChild<QWidget*>("📦 Product Details (0)"));

    // A section title carries the number of its entries. An empty list gets no section, just like
    // a missing one, while two empty objects still count as 2.
    auto* full = own(new RegisterCard(
        registerWith({{"product_details", Json::array({{{"product_name", "Tea"}, {"total_quantity", 2}}})},
                      {"product_details_by_brand", Json::array()},
                      {"types_of_service_details", Json::array({Json::object(), Json::object()})}}),
        nullptr));
    EXPECT_TRUE(full->findChild<QWidget*>("📦 Product Details (1)"));
    EXPECT_FALSE(full->findChild<QWidget*>("🏷\xEF\xB8\x8F Product Details by Brand (0)"))
        << "an empty list";
    EXPECT_TRUE(full->findChild<QWidget*>("🛎\xEF\xB8\x8F Types of Service (2)"));
}

TEST_F(TopBarWidgetTest, CloseDialogPostsTheCardsValuesOnce) {
    const std::vector<Json>& posted = m_posted;
    CloseRegisterDialog* dialog = closeDialogAtLocation6();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->findChild<RegisterCard*>() != nullptr; }, 2000));
    EXPECT_FALSE(dialog->findChild<QLabel*>("Close all running orders before closing the register."));
    // Lets the card hand its figures to the dialog after the first frame; they are what the close
    // posts.
    QTest::qWait(10);
    auto* close = dialog->findChild<IconButtonWidget*>("Close Register");
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    // Arrives while the first close is still suspended in refuseClose, so it must be ignored and
    // not recorded as a second post.
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->state()->isClosing(); }, 2000));
    ASSERT_EQ(posted.size(), 1u);
    // Comparing the dump pins the key order and shows that the figures go out as decimals, 480.0,
    // and the location as an integer.
    EXPECT_EQ(posted[0].dump(), R"({"closingAmount":480.0,"cashDeposit":0.0,"balanceRetained":480.0,)"
                                R"("differenceNoticed":0.0,"locationId":6})");
    EXPECT_TRUE(dialog->isVisible()) << "a refused close keeps the dialog";

    auto* mode = dialog->findChild<QPushButton*>("ReceiptMode");
    EXPECT_EQ(mode->text(), "New Receipt");
    // The receipt button still works after the refused close, and one press moves it to the other
    // mode.
    QTest::mouseClick(mode, Qt::LeftButton);
    EXPECT_EQ(mode->text(), "Bind with Past Receipt");
}

TEST_F(TopBarWidgetTest, EnterInTheClosingAmountsClosesNothingAndFlipsNothing) {
    CloseRegisterDialog* dialog = closeDialogAtLocation6();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->findChild<RegisterCard*>() != nullptr; }, 2000));
    for (const char* name : {"💵 Closing Amount", "💳 Cash Deposit"}) {
        SCOPED_TRACE(name);
        auto* field = dialog->findChild<QLineEdit*>(QString::fromUtf8(name));
        ASSERT_TRUE(field);
        field->setFocus();
        // Keys 3 ms apart, like a scanner's, followed at once by Enter.
        for (const char c : std::string("4800001234511")) {
            QTest::keyClick(field, c);
            m_timers->advance(3);
        }
        QTest::keyClick(field, Qt::Key_Return);
        QTest::qWait(20);
        EXPECT_TRUE(m_posted.empty());
        EXPECT_TRUE(dialog->isVisible());
        // In a QDialog, Enter can press an auto-default QPushButton, so an unchanged label shows
        // that the key did not reach this one.
        EXPECT_EQ(dialog->findChild<QPushButton*>("ReceiptMode")->text().toStdString(), "New Receipt");
    }
}

TEST_F(TopBarWidgetTest, DrawerDialogCancelKeepsTheReason) {
    auto* button = own(new CashDrawerButton());
    button->show();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->reasonDialog());
    auto* reason = button->reasonDialog()->findChild<QPlainTextEdit*>("Reason");
    QTest::keyClicks(reason, "float");
    QTest::mouseClick(button->reasonDialog()->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    FakeTimers::settle();
    // Opens the dialog a second time. It and its field are looked up afresh, since the earlier
    // pointers may belong to a dialog that is gone.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->reasonDialog());
    EXPECT_EQ(button->reasonDialog()->findChild<QPlainTextEdit*>("Reason")->toPlainText(), "float");
    // Leaves no open dialog behind when the test ends.
    button->reasonDialog()->reject();
}
