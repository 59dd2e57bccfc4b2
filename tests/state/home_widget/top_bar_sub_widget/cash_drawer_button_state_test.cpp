/*
 * Runs the opening of a cash drawer from the top bar, from the saved printer records down to the
 * bytes sent, the opening recorded and the message shown. A test saves records, builds a state on
 * a recording shell and runs _openCashDrawer to its end. Network records lead to a
 * FakeReceiptPrinter's port, installed ones to the queue of that name in the fake raw print layer.
 * That layer is installed through a static call, so it has to be in place before a run and taken
 * out before it is destroyed.
 */
#include "state/home_widget/top_bar_sub_widget/cash_drawer_button_state.h"

#include "byte_text.h"
#include "controller/cash_drawer_controller.h"
#include "fake_back_office_fixture.h"
#include "fake_raw_print_layer.h"
#include "fake_receipt_printer.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "recording_shell_events.h"

#include <QTest>

#include <gmock/gmock.h>

using namespace std::chrono_literals;

namespace {

// The length is given because the third byte is zero: built from the bare literal, the array would
// end after two bytes.
const QByteArray pulse("\x1b\x70\x00\x19\xfa", 5);

std::string networkRecord(const std::string& name, int port) {
    return Json{{"name", name}, {"ip", "127.0.0.1"}, {"port", port}}.dump();
}

// With no ip in the record the printer is reached as a queue of its name, so a test has to add
// that queue to the layer for the pulse to be taken.
std::string installedRecord(const std::string& name) {
    return Json{{"name", name}}.dump();
}

} // namespace

class CashDrawerButtonStateTest : public BackOfficeTest {
protected:
    // The half-second connect timeout keeps runs against a refusing printer short. Signing in
    // spares these tests the partial answer that CashDrawerButtonPartialTest gets.
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        Settings::instance().setString(SettingsKeys::username, "cashier");
        RawPrintLayer::install(&m_layer);
        Settings::instance().setDouble(SettingsKeys::printerConnectTimeoutSeconds, 0.5);
    }
    // The layer is a member of the test object, so the pointer to it must be gone before that
    // object is.
    void TearDown() override {
        RawPrintLayer::install(nullptr);
        BackOfficeTest::TearDown();
    }
    std::unique_ptr<CashDrawerButtonState> makeState() {
        CashDrawerButtonState::Collaborators with;
        with.shell = &m_shell;
        return std::make_unique<CashDrawerButtonState>(with);
    }
    static void savePrinters(const std::vector<std::string>& records) {
        Settings::instance().setStringList(SettingsKeys::savedPrinters, records);
    }
    static std::vector<CashDrawerModel> recorded() {
        return runTask(CashDrawerController().getCashDrawers());
    }
    std::string lastMessage() const {
        return m_shell.messages().empty() ? "" : m_shell.messages().back().text;
    }

    // A static coroutine given the test as a parameter: parameters are kept in the coroutine's
    // frame, while the captures of a coroutine lambda would die with the lambda.
    static QCoro::Task<Json> keep(CashDrawerButtonStateTest* test, CashDrawerModel drawer) {
        test->m_kept.push_back(std::move(drawer));
        co_return Json{{"status", "success"}};
    }

    FakeRawPrintLayer m_layer;
    RecordingShellEvents m_shell;
    std::vector<CashDrawerModel> m_kept;
};

TEST_F(CashDrawerButtonStateTest, OnlyThePulseGoesOutAndTheConnectionIsHeld) {
    FakeReceiptPrinter printer;
    savePrinters({networkRecord("front", printer.port())});
    auto state = makeState();
    runTask(state->_openCashDrawer("cashier"));
    // The zero timeout makes waitForEnded return at once, so that qWaitFor can go on handling
    // events between two looks at the printer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return printer.waitForEnded(1, 0ms); }, 5000));
    const auto connection = printer.connections()[0];
    EXPECT_EQ(hexOf(connection.bytes), hexOf(pulse)) << "no ESC @ or FS . before it";
    EXPECT_GE(connection.closed - connection.lastByte, 280ms);
    EXPECT_EQ(lastMessage(), "Cash drawer opened successfully");
}

// Two printers take the pulse, yet one opening is recorded: the record belongs to the press, not
// to the printer.
TEST_F(CashDrawerButtonStateTest, InstalledAndNetworkPrintersEachGetThePulseThenOneOpeningIsRecorded) {
    FakeReceiptPrinter printer;
    m_layer.addQueue("counter");
    // Without a port the network default is used: here the record names it.
    savePrinters({installedRecord("counter"), networkRecord("kitchen", printer.port())});
    auto state = makeState();
    EXPECT_EQ(state->openerName(), "cashier");
    state->setReason(QStringLiteral("change for a 500"));
    bool cleared = false;
    QObject::connect(state.get(), &CashDrawerButtonState::reasonCleared, [&] { cleared = true; });
    runTask(state->_openCashDrawer("cashier"));
    ASSERT_EQ(m_layer.jobsTo("counter"), std::vector<QByteArray>{pulse});
    ASSERT_TRUE(QTest::qWaitFor([&] { return printer.waitForEnded(1, 0ms); }, 5000));
    EXPECT_EQ(hexOf(printer.connections()[0].bytes), hexOf(pulse));
    const auto openings = recorded();
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].username, "cashier");
    EXPECT_EQ(openings[0].reason, "change for a 500");
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(state->reason().isEmpty());
    EXPECT_EQ(lastMessage(), "Cash drawer opened successfully");
}

TEST_F(CashDrawerButtonStateTest, NoPrintersMeansNothingSentOrRecordedAndTheReasonStays) {
    auto state = makeState();
    state->setReason(QStringLiteral("float check"));
    runTask(state->_openCashDrawer("cashier"));
    EXPECT_EQ(lastMessage(), "No printers configured");
    EXPECT_EQ(state->reason(), QStringLiteral("float check"));
    EXPECT_TRUE(recorded().empty());
}

// addCashDrawer is replaced here, so the model is seen as the state built it, with the id still 0
// and both dates equal.
TEST_F(CashDrawerButtonStateTest, UnknownOpenerAndEmptyReason) {
    Settings::instance().remove(SettingsKeys::username);
    m_layer.addQueue("counter");
    savePrinters({installedRecord("counter")});
    CashDrawerButtonState::Collaborators with;
    with.shell = &m_shell;
    with.addCashDrawer = [this](CashDrawerModel drawer) { return keep(this, std::move(drawer)); };
    CashDrawerButtonState state(with);
    EXPECT_EQ(state.openerName(), "Unknown");
    runTask(state._openCashDrawer(state.openerName()));
    ASSERT_EQ(m_kept.size(), 1u);
    EXPECT_EQ(m_kept[0].id, 0);
    EXPECT_EQ(m_kept[0].username, "Unknown");
    EXPECT_EQ(m_kept[0].reason, std::nullopt) << "an empty reason is no reason";
    EXPECT_EQ(m_kept[0].openingDate, m_kept[0].createdAt);
}

// One printer taking the pulse is enough for the success message. With none, the message lists
// them in saved order, the network one with its address in brackets. The opening is recorded in
// all four cases.
TEST_F(CashDrawerButtonStateTest, PrintersThatDoNotTakeThePulseAreNamedWhenNoneDid) {
    struct Case {
        const char* name;
        bool networkOn;
        bool queueRefuses;
        bool queueExists;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"network off", false, false, true, "Cash drawer opened successfully"},
        {"queue refusing", true, true, true, "Cash drawer opened successfully"},
        {"both off", false, true, true,
         "Cash drawer opening recorded, but no printer took the pulse: counter, kitchen (127.0.0.1)"},
        {"queue missing, network off", false, false, false,
         "Cash drawer opening recorded, but no printer took the pulse: counter, kitchen (127.0.0.1)"},
    };
    // Openings pile up over the cases, as storage is not emptied between them: one after the first
    // case, four after the last.
    int expectedOpenings = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeReceiptPrinter printer(c.networkOn ? FakeReceiptPrinter::Mode::accept
                                               : FakeReceiptPrinter::Mode::refuse);
        // A new layer for each case, so that "counter" added in one is not found in the next; the
        // case of the missing queue relies on it.
        FakeRawPrintLayer layer;
        RawPrintLayer::install(&layer);
        if (c.queueExists)
            layer.addQueue("counter", c.queueRefuses);
        savePrinters({installedRecord("counter"), networkRecord("kitchen", printer.port())});
        auto state = makeState();
        state->setReason(QStringLiteral("x"));
        runTask(state->_openCashDrawer("cashier"));
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_EQ(recorded().size(), static_cast<size_t>(++expectedOpenings)) << "recorded all the same";
        EXPECT_TRUE(state->reason().isEmpty());
        RawPrintLayer::install(&m_layer);
    }
}

// The unreadable record is saved first and a working one second: the empty job list then proves
// that the run ended at the first record instead of skipping it.
TEST_F(CashDrawerButtonStateTest, AnUnreadableRecordStopsTheRunBeforeAnythingIsRecorded) {
    struct Case {
        const char* name;
        std::string record;
        const char* message;
    };
    const Case cases[] = {
        {"not JSON", "{not json", "Error: Exception: "},
        {"port as text", R"({"name":"k","ip":"127.0.0.1","port":"9100"})",
         "Error: Exception: the port of printer k is not an integer"},
        {"port as a fraction", R"({"name":"k","ip":"127.0.0.1","port":9100.5})",
         "Error: Exception: the port of printer k is not an integer"},
    };
    m_layer.addQueue("counter");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        savePrinters({c.record, installedRecord("counter")});
        auto state = makeState();
        state->setReason(QStringLiteral("x"));
        runTask(state->_openCashDrawer("cashier"));
        EXPECT_THAT(lastMessage(), ::testing::StartsWith(c.message));
        EXPECT_TRUE(state->reason().isEmpty()) << "cleared after a failed run too";
    }
    EXPECT_TRUE(m_layer.jobs().empty()) << "later printers are skipped";
    EXPECT_TRUE(recorded().empty());
}

// Leaves out signIn(), so storing an opening succeeds in part: it is kept locally but not
// synchronised.
class CashDrawerButtonPartialTest : public BackOfficeTest {};

TEST_F(CashDrawerButtonPartialTest, UnreadableCredentialsShowThePartialAnswerButTheOpeningIsKept) {
    FakeRawPrintLayer layer;
    RawPrintLayer::install(&layer);
    layer.addQueue("counter");
    Settings::instance().setStringList(SettingsKeys::savedPrinters, {installedRecord("counter")});
    RecordingShellEvents shell;
    CashDrawerButtonState::Collaborators with;
    with.shell = &shell;
    CashDrawerButtonState state(with);
    runTask(state._openCashDrawer("cashier"));
    // Done ahead of the ASSERT, which could return early and leave a pointer to the destroyed
    // local layer.
    RawPrintLayer::install(nullptr);
    ASSERT_FALSE(shell.messages().empty());
    EXPECT_EQ(shell.messages().back().text,
              "Error: Exception: Local insert successful, but online sync failed");
    EXPECT_EQ(runTask(CashDrawerController().getCashDrawers()).size(), 1u);
}
