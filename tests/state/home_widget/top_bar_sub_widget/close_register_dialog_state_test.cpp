/*
 * Drives the closing of a register: loading the dialog, posting the close, printing the report and
 * logging the cashier out. Most prints go over a socket to a FakeReceiptPrinter, whose bytes are
 * decoded back to text; the last fixture sends them to real CUPS queues instead. The dialog state
 * and a running print share one values object, so a print sees a bind flag or a pending answer set
 * after it began, and can outlive the dialog. PostCloseRegister starts the report but does not
 * wait for its end, which is why the closing tests wait for the printer separately.
 */
#include "byte_text.h"
#include "controller/prints_in_flight.h"
#include "cups_fixture.h"
#include "escpos_decoder.h"
#include "fake_receipt_printer.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "printing/register_report.h"
#include "recording_shell_events.h"
#include "state/home_widget/top_bar_sub_widget/close_register_dialog_state.h"

#include <QCoro/QCoroTimer>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The sums agree: 100 opening balance + 50 cash sales = 150 expected in hand. The combined
// ticket's totals are worked out from these numbers and those of pastRegisters().
RegisterModel currentRegister() {
    return RegisterModel::fromJson({{"username", "A"},
                                    {"opening_balance", 100},
                                    {"total_cash_sales", 50},
                                    {"expected_cash_in_hand", 150},
                                    {"transaction_details", {{"total_tax", 1}}}});
}

// Neither has an opening balance, so a combined ticket keeps the current register's 100, while its
// cash sales become 50 + 20 + 5 = 75.
std::vector<RegisterModel> pastRegisters() {
    return {
        RegisterModel::fromJson({{"username", "B"}, {"total_cash_sales", 20}, {"expected_cash_in_hand", 20}}),
        RegisterModel::fromJson({{"username", "C"}, {"total_cash_sales", 5}, {"expected_cash_in_hand", 5}})};
}

void savePrinters(const std::vector<SavedPrinter>& printers) {
    SavedPrinter::saveAll(printers);
}

std::string networkRecordText(int port) {
    return SavedPrinter::network("127.0.0.1", port).toText();
}

// The decoded text of what one connection carried after ESC @.
std::string ticketOn(const FakeReceiptPrinter::Connection& connection) {
    // Skips the two bytes of ESC @ and decodes the rest for 58 mm paper. The width matters to the
    // tests that look for combinedTitle, which is expected broken over two lines.
    return EscPosDecoder(PaperSize::mm58).text(connection.bytes.mid(2));
}

const std::string printedText = "Register details printed successfully!";

// The combined title is wider than 58 mm paper at double size: cut at its blank.
const std::string combinedTitle = "COMBINED  {center bold 2x2}\n        REGISTER  {center bold 2x2}";

} // namespace

// Gives the print tests a recording shell and scripted past registers. No printer is saved at the
// start, so each test that prints saves its own first.
class CloseRegisterDialogStateTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        Settings::instance().setDouble(SettingsKeys::printerConnectTimeoutSeconds, 0.5);
    }

    // Without the scripted fetch, asking for past registers would go to the state's default
    // source. The lambda only hands over to the static fetch() and is no coroutine itself, so its
    // captures need not outlive the call.
    std::unique_ptr<CloseRegisterDialogState> makeState() {
        CloseRegisterDialogState::Collaborators with;
        with.shell = &m_shell;
        with.fetchPastRegisters = [this](long long locationId) { return fetch(this, locationId); };
        return std::make_unique<CloseRegisterDialogState>(with);
    }

    // Runs up to its first suspension as soon as it is called, and has none, so both the location
    // noted here and the answer are there by the time the call returns.
    static QCoro::Task<std::vector<RegisterModel>> fetch(CloseRegisterDialogStateTest* test,
                                                         long long locationId) {
        test->m_fetched.push_back(locationId);
        co_return pastRegisters();
    }

    RecordingShellEvents m_shell;
    std::vector<long long> m_fetched;
};

// The product option is saved as true beforehand, so the false seen without printers shows that
// the setting was not read, not that it was off.
TEST_F(CloseRegisterDialogStateTest, LoadsPrintersAndTheProductOptionOnlyWhenPrintersAreSaved) {
    Settings::instance().setBool(SettingsKeys::printOnProductSold, true);
    auto without = makeState();
    EXPECT_TRUE(without->values()->savedPrinters.empty());
    EXPECT_FALSE(without->values()->printProductDetails) << "read only once printers are saved";

    // Three texts are saved and the one that is not JSON is passed over, so two printers remain
    // and "receipt" moves up to index 1. A record with nothing but a name is accepted.
    Settings::instance().setStringList(SettingsKeys::savedPrinters,
                                       {networkRecordText(9100), "not json", R"({"name":"receipt"})"});
    auto with = makeState();
    ASSERT_EQ(with->values()->savedPrinters.size(), 2u);
    EXPECT_EQ(with->values()->savedPrinters[1].name(), "receipt");
    EXPECT_TRUE(with->values()->printProductDetails);
    EXPECT_FALSE(with->values()->bindWithPast);
    EXPECT_FALSE(with->values()->pendingPastRegisters);
}

// Binding is switched on to show that it makes no difference: with no printer saved the print ends
// before its first log line.
TEST_F(CloseRegisterDialogStateTest, NoPrinterPrintsNothingAndShowsNothing) {
    LogCapture log;
    auto state = makeState();
    state->values()->bindWithPast = true;
    runTask(state->_printSample(currentRegister()));
    EXPECT_TRUE(m_shell.messages().empty());
    EXPECT_TRUE(log.lines().empty()) << log.all();
}

// The first request has no location and must leave the pending answer unset; the second asks once,
// for location 7.
TEST_F(CloseRegisterDialogStateTest, PastRegistersAreAskedForTheSavedLocationOnly) {
    auto state = makeState();
    state->GetPastRegister();
    EXPECT_FALSE(state->values()->pendingPastRegisters) << "no location saved";
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 7);
    state->GetPastRegister();
    ASSERT_TRUE(state->values()->pendingPastRegisters);
    EXPECT_EQ(m_fetched, std::vector<long long>{7});
    EXPECT_EQ(runTask(state->values()->pendingPastRegisters->result()).size(), 2u);
}

// The combined ticket needs three things at once: the bind flag, a request for past registers and
// an answer that is not empty. The first three cases each take one of them away and get the
// current ticket alone.
TEST_F(CloseRegisterDialogStateTest, CurrentTicketAloneThenTheCombinedOneWhenBound) {
    struct Case {
        const char* name;
        bool bind;
        bool requested;
        std::vector<RegisterModel> past;
        size_t tickets;
    };
    const std::vector<Case> cases = {
        {"bind off", false, true, pastRegisters(), 1},
        {"bind on, never requested", true, false, {}, 1},
        {"bind on, no past register", true, true, {}, 1},
        {"bind on with past registers", true, true, pastRegisters(), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeReceiptPrinter printer;
        // The second saved printer is there to show that the report goes to the first one only:
        // the exact log below has no line for "second".
        savePrinters({SavedPrinter::network("127.0.0.1", printer.port()), SavedPrinter::installed("second")});
        auto state = makeState();
        state->values()->bindWithPast = c.bind;
        // When nothing was requested the pending answer stays unset, which differs from an answer
        // holding no registers. Neither may keep the print waiting.
        if (c.requested) {
            PendingRegisters pending;
            pending.fulfil(c.past);
            state->values()->pendingPastRegisters = pending;
        }
        LogCapture log;
        runTask(state->_printSample(currentRegister()));
        ASSERT_TRUE(printer.waitForEnded(c.tickets, 5s));
        const auto connections = printer.connections();
        ASSERT_EQ(connections.size(), c.tickets);
        EXPECT_EQ(hexOf(connections[0].bytes.left(2)), "1b 40");
        const std::string first = ticketOn(connections[0]);
        EXPECT_NE(first.find("CURRENT REGISTER"), std::string::npos);
        EXPECT_NE(first.find("TRANSACTION SUMMARY"), std::string::npos);
        std::vector<std::string> expectedLog = {
            "DEBUG: Loading capability profile...", "DEBUG: Printing current register...",
            "DEBUG: Connecting to network printer at 127.0.0.1:" + std::to_string(printer.port()),
            "DEBUG: Connection result: Success", "DEBUG: Printing to network printer successful"};
        // The past registers are added to the current one: closers A, B and C, cash sales 50 + 20
        // + 5 = 75.00. The opening balance stays at 100.00, as the past ones bring none, and the
        // combined ticket has no transaction summary.
        if (c.tickets == 2) {
            const std::string combined = ticketOn(connections[1]);
            EXPECT_NE(combined.find(combinedTitle), std::string::npos);
            EXPECT_NE(combined.find("Closed By: A, B, C"), std::string::npos) << combined;
            EXPECT_NE(combined.find("Total Cash Sales: QR 75.00"), std::string::npos) << combined;
            EXPECT_NE(combined.find("Opening Balance: QR 100.00"), std::string::npos) << combined;
            EXPECT_EQ(combined.find("TRANSACTION SUMMARY"), std::string::npos);
            // The second ticket connects anew, so the lines at 2, 3 and 4 come again, but the
            // capability profile is not loaded twice. The braces build copies of the strings
            // before the vector grows. With the closing line that makes ten lines, against six for
            // one ticket.
            expectedLog.insert(expectedLog.end(), {"DEBUG: Printing combined register...", expectedLog[2],
                                                   expectedLog[3], expectedLog[4]});
        }
        expectedLog.push_back("DEBUG: Print process complete.");
        EXPECT_EQ(log.lines(), expectedLog);
        // One message for the whole print, whether it took one ticket or two.
        ASSERT_EQ(m_shell.messages().size(), 1u);
        EXPECT_EQ(m_shell.messages()[0],
                  (RecordingShellEvents::Message{printedText, MessageKind::success, 4000}));
        // Emptied for the next case, which again expects a single message. Assigning to the member
        // keeps its address, which the state holds.
        m_shell = RecordingShellEvents();
    }
}

// The bind flag written into the shared values while the first ticket is on
// its way still brings the combined ticket.
TEST_F(CloseRegisterDialogStateTest, BindSwitchedOnDuringTheFirstTicketIsSeen) {
    FakeReceiptPrinter printer;
    savePrinters({SavedPrinter::network("127.0.0.1", printer.port())});
    auto state = makeState();
    QCoro::Task<void> print = state->_printSample(currentRegister());
    // The print has to be suspended here: had it finished already, the flag set below would come
    // too late to prove anything.
    EXPECT_FALSE(print.isReady());
    state->values()->bindWithPast = true;
    PendingRegisters pending;
    pending.fulfil(pastRegisters());
    state->values()->pendingPastRegisters = pending;
    runTask(std::move(print));
    ASSERT_TRUE(printer.waitForEnded(2, 5s));
    EXPECT_NE(ticketOn(printer.connections()[1]).find(combinedTitle), std::string::npos);
}

// Two prints wait on one pending answer, and a single fulfil() must wake both, each printing its
// own combined ticket and showing its own message.
TEST_F(CloseRegisterDialogStateTest, TwoPrintsAwaitOneAnswer) {
    FakeReceiptPrinter printer;
    savePrinters({SavedPrinter::network("127.0.0.1", printer.port())});
    auto state = makeState();
    state->values()->bindWithPast = true;
    PendingRegisters pending;
    // The values get a copy of pending, yet the fulfil() further down on the local one reaches the
    // waiting prints: copies share one answer.
    state->values()->pendingPastRegisters = pending;
    QCoro::Task<void> first = state->_printSample(currentRegister());
    QCoro::Task<void> second = state->_printSample(currentRegister());
    // Both current tickets out, both prints now waiting for the answer.
    EXPECT_TRUE(QTest::qWaitFor(
        [&printer] {
            const auto c = printer.connections();
            // Both connections must have ended, not merely been opened, so that the two current
            // tickets are out before the answer arrives.
            return c.size() == 2 && c[0].ended && c[1].ended;
        },
        5000));
    EXPECT_TRUE(m_shell.messages().empty());
    pending.fulfil(pastRegisters());
    runTask(std::move(first));
    runTask(std::move(second));
    ASSERT_TRUE(printer.waitForEnded(4, 5s));
    const auto connections = printer.connections();
    // Connections are listed in the order they came: 0 and 1 carried the current tickets, 2 and 3
    // the combined ones.
    EXPECT_NE(ticketOn(connections[2]).find(combinedTitle), std::string::npos);
    EXPECT_NE(ticketOn(connections[3]).find(combinedTitle), std::string::npos);
    EXPECT_EQ(m_shell.messages().size(), 2u);
}

// A successful closing replaces the dialog while the report prints: the
// print goes on with the shared values and shows no message.
TEST_F(CloseRegisterDialogStateTest, TheDialogClosedMidPrintStopsOnlyTheMessage) {
    FakeReceiptPrinter printer;
    savePrinters({SavedPrinter::network("127.0.0.1", printer.port())});
    auto state = makeState();
    state->values()->bindWithPast = true;
    PendingRegisters pending;
    state->values()->pendingPastRegisters = pending;
    // A weak pointer, so that the test itself does not keep the values alive and can tell when the
    // last owner lets go.
    std::weak_ptr<CloseRegisterValues> values = state->values();
    LogCapture log;
    QCoro::Task<void> print = state->_printSample(currentRegister());
    // The dialog goes while the print is still running. From here on the print may use the shared
    // values but no longer the state, and the message is left out with it.
    state.reset();
    EXPECT_FALSE(values.expired()) << "the print keeps the values alive";
    pending.fulfil(pastRegisters());
    runTask(std::move(print));
    ASSERT_TRUE(printer.waitForEnded(2, 5s));
    EXPECT_TRUE(m_shell.messages().empty());
    EXPECT_TRUE(log.contains("DEBUG: Print process complete."));
    // Once the print has ended nothing holds the values any more; a print that stored them
    // elsewhere would show up here.
    EXPECT_TRUE(values.expired());
}

// The past registers are already there, so only the failed first ticket can be the reason that the
// combined one is not tried. The error shown names the printer and wraps the inner error once
// more, with "Exception: Printer error: " in front of it.
TEST_F(CloseRegisterDialogStateTest, AnUnreachablePrinterFailsThePrintBeforeTheCombinedTicket) {
    FakeReceiptPrinter refusing(FakeReceiptPrinter::Mode::refuse);
    savePrinters({SavedPrinter::network("127.0.0.1", refusing.port())});
    auto state = makeState();
    state->values()->bindWithPast = true;
    PendingRegisters pending;
    pending.fulfil(pastRegisters());
    state->values()->pendingPastRegisters = pending;
    LogCapture log;
    runTask(state->_printSample(currentRegister()));
    const std::string inner =
        "Exception: Failed to connect to network printer: Error. Printer connection timeout";
    ASSERT_EQ(m_shell.messages().size(), 1u);
    EXPECT_EQ(m_shell.messages()[0].text, "Print failed on 127.0.0.1:" + std::to_string(refusing.port()) +
                                              ": Exception: Printer error: " + inner);
    EXPECT_EQ(m_shell.messages()[0].kind, MessageKind::error);
    const auto& lines = log.lines();
    ASSERT_EQ(lines.size(), 8u) << log.all();
    EXPECT_EQ(lines[3], "DEBUG: Connection result: Error. Printer connection timeout");
    EXPECT_EQ(lines[4], "❌ Printer error: " + inner);
    // Only the start is compared, as the rest of a stack trace is not fixed.
    EXPECT_EQ(lines[5].rfind("❌ Stack trace: ", 0), 0u);
    EXPECT_EQ(lines[6], "DEBUG: Error encountered: Exception: Printer error: " + inner);
    EXPECT_EQ(lines[7], "DEBUG: Print process complete.");
    EXPECT_FALSE(log.contains("DEBUG: Printing combined register..."));
}

// A blank address is no network record: the installed printer of the name is tried.
TEST_F(CloseRegisterDialogStateTest, BlankAddressAndOddPortOfTheRecord) {
    LogCapture log;
    // The ip of two blanks counts as no address, so the print turns to an installed printer called
    // "nowhere" and throws for want of one. In the log the vendor id "0x1" is read as 0, since it
    // is no plain decimal number, while "42" is read as 42.
    EXPECT_THROW(
        runTask(RegisterReport::_sendToPrinter(
            *SavedPrinter::fromText(R"({"name":"nowhere","ip":"  ","vendorId":"0x1","productId":"42"})"),
            QByteArray("x"))),
        std::runtime_error);
    EXPECT_TRUE(log.contains("DEBUG: Using USB printer - VendorID: 0, ProductID: 42"));
    log.clear();
    // The port held by the fixture refuses whatever else runs on the machine;
    // written as text with a sign, it is still read as that port.
    FakeReceiptPrinter refusing(FakeReceiptPrinter::Mode::refuse);
    const std::string port = std::to_string(refusing.port());
    EXPECT_THROW(
        runTask(RegisterReport::_sendToPrinter(
            *SavedPrinter::fromText(R"({"name":"IP Printer","ip":"127.0.0.1","port":" +)" + port + R"("})"),
            QByteArray("x"))),
        std::runtime_error);
    EXPECT_TRUE(log.contains("DEBUG: Connecting to network printer at 127.0.0.1:" + port)) << log.all();
}

// The dialog's own loads and the closing, with scripted registers, sales
// check and back office.
class CloseRegisterClosingTest : public CloseRegisterDialogStateTest {
protected:
    // Replaces all the sources the dialog asks, so that a test sets the answers through the
    // members below and reads back what was asked. They are looked at when a call is made, so a
    // change to m_open or m_nonSync counts from the next load on.
    std::unique_ptr<CloseRegisterDialogState> makeClosing() {
        CloseRegisterDialogState::Collaborators with;
        with.shell = &m_shell;
        with.fetchPastRegisters = [this](long long locationId) { return fetch(this, locationId); };
        with.fetchOpenRegisters = [this](long long locationId) { return open(this, locationId); };
        with.hasNonSync = [this]() { return nonSync(this); };
        with.closeRegister = [this](Json map) { return close(this, std::move(map)); };
        return std::make_unique<CloseRegisterDialogState>(with);
    }
    // The location is noted before the throw, so a failed load still shows up as asked. Thrown
    // inside a coroutine, the error reaches the caller when it awaits the task, not at the call.
    static QCoro::Task<std::vector<RegisterModel>> open(CloseRegisterClosingTest* test,
                                                        long long locationId) {
        test->m_openAsked.push_back(locationId);
        if (test->m_openThrows)
            throw std::runtime_error("unreadable");
        co_return test->m_open;
    }
    static QCoro::Task<bool> nonSync(CloseRegisterClosingTest* test) { co_return test->m_nonSync; }
    // The map is noted before the wait, so a post counts from the moment it is made and not from
    // its answer.
    static QCoro::Task<bool> close(CloseRegisterClosingTest* test, Json map) {
        test->m_closeMaps.push_back(map);
        // The back office takes a while: a second press meets a close running.
        co_await QCoro::sleepFor(30ms);
        co_return test->m_closes;
    }
    // Fills in what a successful close must clear: username, password and token. The token is
    // written sealed and has to be read back with getSealed.
    void signedIn() {
        Settings& settings = Settings::instance();
        settings.setInt(SettingsKeys::selectedLocationId, 6);
        settings.setString(SettingsKeys::username, "cashier");
        settings.setHashed(SettingsKeys::password, "secret");
        settings.setSealed(SettingsKeys::token, "tok");
    }

    std::vector<long long> m_openAsked;
    std::vector<RegisterModel> m_open = {currentRegister()};
    bool m_openThrows = false;
    bool m_nonSync = false;
    bool m_closes = true;
    std::vector<Json> m_closeMaps;
};

// Four dialogs are built in turn, as each takes its form from its own load. With no location the
// form is an error and nothing is asked. An empty answer is still the close form, unlike a load
// that throws.
TEST_F(CloseRegisterClosingTest, FormFollowsTheLocationAndTheRegistersAnswer) {
    auto noLocation = makeClosing();
    noLocation->initState();
    EXPECT_EQ(noLocation->form(), CloseRegisterDialogState::Form::error);
    EXPECT_TRUE(m_openAsked.empty());

    Settings::instance().setInt(SettingsKeys::selectedLocationId, 6);
    auto state = makeClosing();
    runTask(state->_loadOpenedRegisters());
    EXPECT_EQ(state->form(), CloseRegisterDialogState::Form::close);
    EXPECT_EQ(m_openAsked, std::vector<long long>{6});
    EXPECT_EQ(state->registers().size(), 1u);

    m_open.clear();
    auto empty = makeClosing();
    runTask(empty->_loadOpenedRegisters());
    EXPECT_EQ(empty->form(), CloseRegisterDialogState::Form::close) << "no cards, nothing to close";

    m_openThrows = true;
    auto failed = makeClosing();
    runTask(failed->_loadOpenedRegisters());
    EXPECT_EQ(failed->form(), CloseRegisterDialogState::Form::error);
}

// Either obstacle alone is enough to forbid the close, and one register with running orders among
// several counts for all of them. The two flags come from separate loads, so both must have run
// before canClose() is compared.
TEST_F(CloseRegisterClosingTest, RunningOrdersAndUnsyncedSalesEachStopTheClose) {
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 6);
    RegisterModel running = currentRegister();
    running.runningOrder = true;
    struct Case {
        const char* name;
        std::vector<RegisterModel> registers;
        bool nonSync;
        bool running;
        bool canClose;
    };
    const Case cases[] = {
        {"clear", {currentRegister()}, false, false, true},
        {"running orders on one register", {currentRegister(), running}, false, true, false},
        {"unsynchronised sales", {currentRegister()}, true, false, false},
        {"both", {running}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_open = c.registers;
        m_nonSync = c.nonSync;
        auto state = makeClosing();
        runTask(state->_loadOpenedRegisters());
        runTask(state->_loadHasNonSync());
        EXPECT_EQ(state->hasRunningOrders(), c.running);
        EXPECT_EQ(state->hasNonSync(), c.nonSync);
        EXPECT_EQ(state->canClose(), c.canClose);
    }
}

TEST_F(CloseRegisterClosingTest, ClosingPostsTheValuesPrintsLogsOutAndOpensTheLogin) {
    FakeReceiptPrinter printer;
    savePrinters({SavedPrinter::network("127.0.0.1", printer.port())});
    signedIn();
    Settings::instance().setInt(SettingsKeys::userId, 5);
    auto state = makeClosing();
    bool closedSignal = false;
    QObject::connect(state.get(), &CloseRegisterDialogState::registerClosed, [&] { closedSignal = true; });
    // The four numbers are closing amount, deposit, retained balance and difference, in that
    // order; here 100 deposited + 400 retained = 500. They are posted as doubles, hence "500.0" in
    // the expected text, while the location id stays an integer.
    state->_handleValuesChanged(500, 100, 400, 20);
    // A second press while the first close runs posts nothing more.
    QCoro::Task<bool> first = state->PostCloseRegister(currentRegister());
    EXPECT_TRUE(state->isClosing());
    EXPECT_FALSE(runTask(state->PostCloseRegister(currentRegister())));
    EXPECT_TRUE(runTask(std::move(first)));
    ASSERT_EQ(m_closeMaps.size(), 1u);
    EXPECT_EQ(m_closeMaps[0].dump(), R"({"closingAmount":500.0,"cashDeposit":100.0,"balanceRetained":400.0,)"
                                     R"("differenceNoticed":20.0,"locationId":6})");
    // The close has returned, but the report may still be on its way; qWaitFor keeps the event
    // loop going until the printer has it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return printer.waitForEnded(1, 0ms); }, 5000));
    EXPECT_NE(ticketOn(printer.connections()[0]).find("CURRENT REGISTER"), std::string::npos);
    Settings& settings = Settings::instance();
    // The logout takes the username, the password and the token. The user id 5 stays, so it must
    // not be read as a sign that someone is logged in.
    EXPECT_FALSE(settings.getString(SettingsKeys::username));
    EXPECT_FALSE(settings.getString(SettingsKeys::password));
    EXPECT_FALSE(settings.getSealed(SettingsKeys::token));
    EXPECT_EQ(settings.getInt(SettingsKeys::userId), 5);
    EXPECT_EQ(m_shell.steps(),
              (std::vector<RecordingShellEvents::Step>{
                  {RecordingShellEvents::Move::goTo, Route{RouteNames::loginScreen, nullptr, {}}}}));
    EXPECT_TRUE(closedSignal);
}

// Closing the till right after "Close Register" waits for the report: it
// is counted among the prints the close waits for from the press (the back
// office's answer comes first) until its slow printer has taken it whole.
TEST_F(CloseRegisterClosingTest, TheReportHoldsTheTillsCloseUntilItIsPrintedWhole) {
    FakeReceiptPrinter printer(FakeReceiptPrinter::Mode::slowRead);
    savePrinters({SavedPrinter::network("127.0.0.1", printer.port())});
    signedIn();
    auto state = makeClosing();
    state->_handleValuesChanged(500, 100, 400, 20);
    PrintsInFlight& prints = PrintsInFlight::shared();
    // The counter is shared by the whole process: a print left over from an earlier test would
    // hold it and spoil the steps compared below.
    ASSERT_FALSE(prints.any());
    QObject watching;
    bool idle = false;
    // Tied to the local object, the connection ends with the test; the counter lives on and must
    // not call a lambda that refers to a variable gone by then.
    QObject::connect(&prints, &PrintsInFlight::idle, &watching, [&] { idle = true; });

    using Step = PrintsInFlight::Step;
    QCoro::Task<bool> closing = state->PostCloseRegister(currentRegister());
    EXPECT_EQ(prints.steps(), std::vector<Step>{Step::registerClose})
        << "held from the press, before the back office answers";
    EXPECT_TRUE(runTask(std::move(closing)));
    EXPECT_TRUE(prints.any() && !idle) << "still held while the slow printer reads";
    // The hold passes from the close to the report without a gap: had the count dropped to zero in
    // between, idle would have been signalled and the check above would fail.
    EXPECT_EQ(prints.steps(), std::vector<Step>{Step::registerReport}) << "told as the report's printing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle; }, 15000));
    EXPECT_FALSE(prints.any());
    ASSERT_TRUE(printer.waitForEnded(1, 2000ms)) << "the report was handed over before the hold ended";
    const std::string report = ticketOn(printer.connections()[0]);
    EXPECT_NE(report.find("CURRENT REGISTER"), std::string::npos) << report;
    // The ticket ends with a cut, so finding it shows that the slow printer got the report to its
    // end and not just its title.
    EXPECT_NE(report.rfind("<cut"), std::string::npos) << "the report was cut off: " << report;
}

// The report is printed whatever the back office answers, but the logout and the move to the login
// need a successful close. After the refusal isClosing() is false again, so the cashier can press
// once more.
TEST_F(CloseRegisterClosingTest, ARefusedCloseKeepsTheCashierButStillPrints) {
    FakeReceiptPrinter printer;
    savePrinters({SavedPrinter::network("127.0.0.1", printer.port())});
    signedIn();
    m_closes = false;
    auto state = makeClosing();
    EXPECT_FALSE(runTask(state->PostCloseRegister(currentRegister())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return printer.waitForEnded(1, 0ms); }, 5000));
    EXPECT_EQ(Settings::instance().getString(SettingsKeys::username), "cashier");
    EXPECT_TRUE(m_shell.routes().empty());
    EXPECT_FALSE(state->isClosing());

    // The second press stops at the missing location before posting, so the count stays at the one
    // map from the refused close.
    Settings::instance().remove(SettingsKeys::selectedLocationId);
    LogCapture log;
    EXPECT_FALSE(runTask(state->PostCloseRegister(currentRegister())));
    EXPECT_EQ(m_closeMaps.size(), 1u) << "nothing posted without a location";
    EXPECT_TRUE(log.contains("Location ID not found")) << log.all();
}

// Switching on fetches and switching off does not, so on, off, on makes two fetches: an earlier
// answer is not used again.
TEST_F(CloseRegisterClosingTest, BoundModeFetchesThePastAndTheCloseBringsBothReports) {
    FakeReceiptPrinter printer;
    savePrinters({SavedPrinter::network("127.0.0.1", printer.port())});
    signedIn();
    auto state = makeClosing();
    state->toggleBound();
    EXPECT_TRUE(state->isBound());
    EXPECT_TRUE(state->values()->bindWithPast);
    EXPECT_EQ(m_fetched, std::vector<long long>{6});
    state->toggleBound();
    state->toggleBound();
    EXPECT_EQ(m_fetched.size(), 2u);
    EXPECT_TRUE(runTask(state->PostCloseRegister(currentRegister())));
    // Dropping the state before the wait makes sure that the report relies on nothing but the
    // shared values.
    state.reset(); // the dialog goes; the report goes on
    ASSERT_TRUE(QTest::qWaitFor([&] { return printer.waitForEnded(2, 0ms); }, 5000));
    EXPECT_NE(ticketOn(printer.connections()[1]).find(combinedTitle), std::string::npos);
}

// Repeats the print against the CUPS queues of the fixture, covering printers that are reached by
// name and not by address.
class CloseRegisterDialogStateCupsTest : public CupsFixture {
protected:
    // No fetch is scripted, since these tests leave binding off and so ask for no past registers.
    std::unique_ptr<CloseRegisterDialogState> makeState() {
        CloseRegisterDialogState::Collaborators with;
        with.shell = &m_shell;
        return std::make_unique<CloseRegisterDialogState>(with);
    }
    RecordingShellEvents m_shell;
};

TEST_F(CloseRegisterDialogStateCupsTest, InstalledPrinterGetsTheReportAsOneRawJob) {
    savePrinters({SavedPrinter::installed(PrivateCups::receiptQueue)});
    auto state = makeState();
    LogCapture log;
    runTask(state->_printSample(currentRegister()));
    const auto job = cups().waitForJob(PrivateCups::receiptQueue, 1, 10s);
    ASSERT_TRUE(job);
    // The job must match the encoder's output byte for byte: sent as anything but raw, the queue
    // could alter it. Compared as hex, a difference can be read in the failure text.
    EXPECT_EQ(hexOf(*job),
              hexOf(RegisterReport::_generateRegisterDetails(EscPosEncoder(PaperSize::mm58),
                                                             currentRegister(), "CURRENT REGISTER", false)));
    // An installed record carries no vendor or product id, so both are logged as 0; the name is
    // what finds the queue.
    EXPECT_TRUE(log.contains("DEBUG: Using USB printer - VendorID: 0, ProductID: 0"));
    EXPECT_TRUE(log.contains("DEBUG: Printing to USB printer successful"));
    ASSERT_EQ(m_shell.messages().size(), 1u);
    EXPECT_EQ(m_shell.messages()[0].text, printedText);
}

// Two ways to fail: a queue that does not exist fails at the connection, a paused one refuses the
// job. The messages tell them apart, and both prints still log their closing line.
TEST_F(CloseRegisterDialogStateCupsTest, MissingPrinterAndRefusedJobFailThePrint) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"no such queue", "Print failed on no such queue: Exception: Printer error: Exception: Failed to "
                          "connect to USB printer"},
        {PrivateCups::pausedQueue, std::string("Print failed on ") + PrivateCups::pausedQueue +
                                       ": Exception: Printer error: Exception: Failed to print to USB "
                                       "printer: paused ("},
    };
    for (const auto& [queue, message] : cases) {
        SCOPED_TRACE(queue);
        savePrinters({SavedPrinter::installed(queue)});
        auto state = makeState();
        LogCapture log;
        runTask(state->_printSample(currentRegister()));
        ASSERT_EQ(m_shell.messages().size(), 1u);
        // Compared from the start only: for the paused queue, what follows the opening bracket is
        // left open.
        EXPECT_EQ(m_shell.messages()[0].text.rfind(message, 0), 0u) << m_shell.messages()[0].text;
        EXPECT_FALSE(log.contains("DEBUG: Printing to USB printer successful"));
        EXPECT_TRUE(log.contains("DEBUG: Print process complete."));
        m_shell = RecordingShellEvents();
    }
    // The refused job must not linger in the queue, or it would come out later although the
    // cashier was told that the print failed.
    EXPECT_EQ(cups().capturedJobs(PrivateCups::pausedQueue), 0);
}
