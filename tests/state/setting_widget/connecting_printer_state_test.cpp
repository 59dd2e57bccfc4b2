/*
 * Prints sample tickets through the printer settings state and checks the bytes that reach the
 * printer, the message shown and the console lines. A saved record decides the path: a network
 * record with an address gets a connection for each copy, other records a raw job on the installed
 * printer of that name. Most tests use in-memory queues and local fake printers, while the last
 * one goes through a real print server. Expected tickets come from the same generator and encoder,
 * so those comparisons test delivery, and a golden file pins the content.
 */
#include "byte_text.h"
#include "cups_fixture.h"
#include "escpos_decoder.h"
#include "fake_raw_print_layer.h"
#include "fake_receipt_printer.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"
#include "printing/escpos_encoder.h"
#include "printing/saved_printer.h"
#include "state/setting_widget/connecting_printer_state.h"

#include <QTest>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// Ticks both kinds in every case; a null count leaves that kind's copies unset, which prints none
// of it. So "1" with nullptr gives one kitchen ticket and no customer ticket.
SavedPrinter withCopies(SavedPrinter printer, const char* kitchenCopies, const char* customerCopies) {
    printer.setKitchen(true);
    if (kitchenCopies)
        printer.setKitchenCopiesText(kitchenCopies);
    printer.setCustomer(true);
    if (customerCopies)
        printer.setCustomerCopiesText(customerCopies);
    return printer;
}

// Encodes the ticket anew on each call, which matches a ticket printed earlier only while the
// clock stands still.
QByteArray sample(const std::string& kind) {
    return EscPosEncoder(PaperSize::mm58).encode(ConnectingPrinterState::_generatePrintData(kind));
}

// Keeps the lines that start with the prefix, in their order, so other log output cannot upset the
// comparison.
std::vector<std::string> debugLines(const LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& line : log.lines())
        if (line.rfind("DEBUG: ", 0) == 0)
            lines.push_back(line);
    return lines;
}

} // namespace

// The sample print against an in-memory print server and fake network
// printers, under a clock that stands still.
class ConnectingPrinterStateTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        Clock::setInstance(&m_clock);
        // Half a second keeps a test short when a connection is not answered.
        Settings::instance().setDouble(SettingsKeys::printerConnectTimeoutSeconds, 0.5);
        m_layer = std::make_unique<FakeRawPrintLayer>();
    }
    void TearDown() override {
        m_layer.reset();
        // The clock is a member of this fixture and dies with it, so the global pointer has to be
        // cleared first.
        Clock::setInstance(nullptr);
        PosTest::TearDown();
    }

    ScreenOutcome print(const SavedPrinter& printer) {
        return runTask(ConnectingPrinterState::printSampleOn(printer));
    }
    // The port is taken from the running fake, so several fakes can listen side by side.
    static SavedPrinter networkTo(const FakeReceiptPrinter& printer) {
        return SavedPrinter::network("127.0.0.1", printer.port());
    }

    FakeClock m_clock{DateTime::fromLocal(2024, 5, 1, 21, 7, 3, 250000)};
    std::unique_ptr<FakeRawPrintLayer> m_layer;
};

TEST_F(ConnectingPrinterStateTest, NoCopiesOrNoFlagPrintsNothingAndSucceeds) {
    m_layer->addQueue("receipt");
    // Has copies and is active, but neither kind is ticked. The other record in the loop is the
    // reverse: both kinds ticked, no copies.
    SavedPrinter notTicked = SavedPrinter::installed("receipt");
    notTicked.setKitchenCopiesText("3");
    notTicked.setActive(true);
    for (const SavedPrinter& printer :
         {withCopies(SavedPrinter::installed("receipt"), nullptr, nullptr), notTicked}) {
        const ScreenOutcome outcome = print(printer);
        EXPECT_EQ(outcome, ScreenOutcome::message("Print successful!", MessageKind::success, 4000))
            << printer.toText();
    }
    // The queue exists and would have taken a job, so an empty list means none was sent.
    EXPECT_TRUE(m_layer->jobs().empty());
}

// Two kitchen and two customer copies make four connections, kitchen first, since each copy is
// sent on a connection of its own.
TEST_F(ConnectingPrinterStateTest, TwoCopiesOfEachKindGoToANetworkPrinterEachFromPlainStyle) {
    FakeReceiptPrinter printer;
    const ScreenOutcome outcome = print(withCopies(networkTo(printer), "2", "2"));
    EXPECT_EQ(outcome.text(), "Print successful!");
    // The outcome can arrive before the fake has seen the connections close, so wait for all four
    // before reading their bytes.
    ASSERT_TRUE(printer.waitForEnded(4, 5s));
    const auto connections = printer.connections();
    ASSERT_EQ(connections.size(), 4u);
    // These four bytes open each network connection ahead of the ticket. Raw jobs to an installed
    // printer do not carry them, so tests that compare network bytes with sample() skip them with
    // mid(4).
    const QByteArray prefix = bytesOf("1b 40 1c 2e");
    for (size_t i = 0; i < 4; ++i) {
        // Each ticket is the whole sample as encoded alone, so none leans on
        // a style that the reset at the start of its connection wiped out.
        const QByteArray expected = prefix + sample(i < 2 ? "Kitchen" : "Customer");
        EXPECT_EQ(hexOf(connections[i].bytes), hexOf(expected)) << "ticket " << i;
    }
    // Decoding the first line shows that the heading's style is set within the ticket itself,
    // after the opening bytes.
    const std::string first = EscPosDecoder(PaperSize::mm58).lines(connections[0].bytes.mid(4)).at(0);
    EXPECT_NE(first.find("KITCHEN ORDER"), std::string::npos) << first;
    EXPECT_NE(first.find("{center bold 2x2}"), std::string::npos) << first;
}

TEST_F(ConnectingPrinterStateTest, CopiesGoToTheInstalledPrinterAsRawJobs) {
    m_layer->addQueue("receipt");
    m_layer->addQueue("kitchen");
    EXPECT_EQ(print(withCopies(SavedPrinter::installed("kitchen"), "2", "1")).text(), "Print successful!");
    // One job for each copy, kitchen before customer, holding the bare ticket. The second queue is
    // there to show that the record's name picks the printer.
    const auto jobs = m_layer->jobsTo("kitchen");
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0], sample("Kitchen"));
    EXPECT_EQ(jobs[1], sample("Kitchen"));
    EXPECT_EQ(jobs[2], sample("Customer"));
    EXPECT_TRUE(m_layer->jobsTo("receipt").empty());
}

// Each failure reaches the message bar wrapped as the sender raised it, and
// the copies after it are not tried.
TEST_F(ConnectingPrinterStateTest, FailuresGiveTheirMessagesAndStopTheCopies) {
    FakeReceiptPrinter off(FakeReceiptPrinter::Mode::refuse);
    // Network records carry this name, so the queue would catch a job that fell back to an
    // installed printer after the connection failed.
    m_layer->addQueue("IP Printer");
    // The second argument makes the queue refuse jobs, which gives a printer that is found but
    // cannot print.
    m_layer->addQueue("paused", true);
    struct Case {
        const char* name;
        SavedPrinter printer;
        std::string inner;
    };
    const std::vector<Case> cases{
        {"network printer off", networkTo(off),
         "Exception: Failed to connect to network printer: Connection refused"},
        {"installed printer missing", SavedPrinter::installed("gone"),
         "Exception: Failed to connect to USB printer"},
        {"job refused", SavedPrinter::installed("paused"),
         "Exception: Failed to print to USB printer: paused (The printer is not accepting jobs.)"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // Two copies of each kind leave three more to try after the first failure, so the log can
        // show that they were dropped.
        const ScreenOutcome outcome = print(withCopies(c.printer, "2", "2"));
        // The texts nest: for the missing printer, the part after the label reads "Exception:
        // Printer error: Exception: Failed to connect to USB printer".
        EXPECT_EQ(outcome, ScreenOutcome::message("Print failed on " + c.printer.label() +
                                                      ": Exception: Printer error: " + c.inner,
                                                  MessageKind::error))
            << c.name;
        EXPECT_TRUE(log.contains("DEBUG: Printer error: " + c.inner)) << c.name;
        EXPECT_TRUE(log.contains("DEBUG: Error encountered: Exception: Printer error: " + c.inner)) << c.name;
        EXPECT_TRUE(log.contains("DEBUG: Printing Kitchen copy 1 of 2")) << c.name;
        EXPECT_FALSE(log.contains("copy 2 of 2")) << c.name;
        EXPECT_FALSE(log.contains("Customer copy")) << c.name;
        // The closing line is logged after a failure as well.
        EXPECT_EQ(log.lines().back(), "DEBUG: Print sample process complete.") << c.name;
    }
    // A network printer that is off does not fall through to an installed
    // printer of the record's name.
    EXPECT_TRUE(m_layer->jobs().empty());
}

// The printer accepts the connection and then resets it, so the failure falls in the sending and
// not in the connecting.
TEST_F(ConnectingPrinterStateTest, ANetworkSendCutOffAfterConnectingFails) {
    FakeReceiptPrinter dropping(FakeReceiptPrinter::Mode::reset);
    m_layer->addQueue("IP Printer");
    const ScreenOutcome outcome = print(withCopies(networkTo(dropping), "1", nullptr));
    EXPECT_EQ(outcome.kind(), MessageKind::error);
    // Finding the prefix at position 0 is a starts-with test; the rest is the socket's own wording
    // and is left open.
    EXPECT_EQ(outcome.text().rfind("Print failed on 127.0.0.1:" + std::to_string(dropping.port()) +
                                       ": Exception: Printer error: Exception: ",
                                   0),
              0u)
        << outcome.text();
    EXPECT_EQ(outcome.text().find("Failed to connect"), std::string::npos) << outcome.text();
    EXPECT_TRUE(m_layer->jobs().empty());
}

// An empty address and one of spaces alone both count as no address: the port is ignored and the
// record is handled as an installed printer under its name.
TEST_F(ConnectingPrinterStateTest, ABlankAddressGoesToTheInstalledPrinterNamedIpPrinter) {
    m_layer->addQueue("IP Printer");
    for (const char* ip : {"", "   "}) {
        LogCapture log;
        EXPECT_EQ(print(withCopies(SavedPrinter::network(ip, 9100), "1", nullptr)).text(),
                  "Print successful!");
        EXPECT_FALSE(log.contains("Connecting to network printer")) << "'" << ip << "'";
        EXPECT_TRUE(log.contains("DEBUG: Using USB printer - VendorID: 0, ProductID: 0")) << "'" << ip << "'";
    }
    // One job from each of the two addresses.
    EXPECT_EQ(m_layer->jobsTo("IP Printer").size(), 2u);
}

TEST_F(ConnectingPrinterStateTest, ConsoleLinesComeInOrder) {
    m_layer->addQueue("receipt");
    // One id is a text and the other a number, and the first log line must show each as it was
    // stored. The copies typed as "1" appear there as the number 1.
    SavedPrinter printer(Json{{"name", "receipt"}, {"vendorId", "1234"}, {"productId", 56}});
    printer.setKitchen(true);
    printer.setKitchenCopiesText("1");
    LogCapture log;
    print(printer);
    const std::vector<std::string> expected{
        "DEBUG: Selected Printer Data: "
        "{\"name\":\"receipt\",\"vendorId\":\"1234\",\"productId\":56,\"kitchen\":true,\"kitchenCopies\":1}",
        "DEBUG: Loading capability profile...",
        "DEBUG: Profile loaded: Plain ESC/POS printer, Latin-1 text, no code-page switching",
        "DEBUG: Creating generator for paper size mm58...",
        "DEBUG: Printing Kitchen copy 1 of 1",
        "DEBUG: Generated print data for Kitchen",
        "DEBUG: Using USB printer - VendorID: 1234, ProductID: 56",
        "DEBUG: Print sample process complete.",
    };
    EXPECT_EQ(debugLines(log), expected);

    FakeReceiptPrinter network;
    // Empties the capture so that the indexes below count from the second print.
    log.clear();
    print(withCopies(networkTo(network), "1", nullptr));
    const auto lines = debugLines(log);
    ASSERT_GE(lines.size(), 7u);
    // Index 6 is where the first print logged its USB line; the steps before it are the same for
    // both kinds of printer.
    EXPECT_EQ(lines[6],
              "DEBUG: Connecting to network printer at 127.0.0.1:" + std::to_string(network.port()));
}

// Two prints started together both finish, each on its own printer.
TEST_F(ConnectingPrinterStateTest, TwoSamplePrintsRunAtOnce) {
    FakeReceiptPrinter first, second;
    // A task starts running when it is called, so both prints are under way before the first is
    // waited for.
    auto a = ConnectingPrinterState::printSampleOn(withCopies(networkTo(first), "1", nullptr));
    // Different kinds on the two printers make a mix-up visible in the bytes.
    auto b = ConnectingPrinterState::printSampleOn(withCopies(networkTo(second), nullptr, "1"));
    EXPECT_EQ(runTask(std::move(a)).text(), "Print successful!");
    EXPECT_EQ(runTask(std::move(b)).text(), "Print successful!");
    ASSERT_TRUE(first.waitForEnded(1, 5s));
    ASSERT_TRUE(second.waitForEnded(1, 5s));
    EXPECT_EQ(first.connections().at(0).bytes.mid(4), sample("Kitchen"));
    EXPECT_EQ(second.connections().at(0).bytes.mid(4), sample("Customer"));
}

TEST_F(ConnectingPrinterStateTest, SampleTicketsOfBothKinds) {
    const EscPosDecoder decoder(PaperSize::mm58);
    const std::string decoded =
        "Kitchen:\n" + decoder.text(sample("Kitchen")) + "\nCustomer:\n" + decoder.text(sample("Customer"));
    // Compares the decoded text, so a change in the layout shows up as readable lines rather than
    // as bytes.
    expectGolden(decoded,
                 std::string(QT_TESTCASE_SOURCEDIR) + "/state/setting_widget/golden/sample_tickets.txt");
}

// A printer name the scan did not find is added as a device of its own.
TEST_F(ConnectingPrinterStateTest, AnUnknownSelectedNameAddsTheUnknownDevice) {
    ConnectingPrinterState state;
    EXPECT_FALSE(state._addPrinter()) << "nothing selected";
    state.selectPrinter("gone");
    EXPECT_TRUE(state._addPrinter());
    // The chosen name is not kept: the record gets the name "Unknown" and both ids as the text
    // "0".
    EXPECT_EQ(Settings::instance().getStringList(SettingsKeys::savedPrinters),
              std::vector<std::string>{R"({"name":"Unknown","vendorId":"0","productId":"0"})"});
}

// Separate from the fixture above because it needs the private print server instead of the
// in-memory layer.
class ConnectingPrinterCupsTest : public CupsFixture {};

// The scan and a sample job through a real print server.
TEST_F(ConnectingPrinterCupsTest, ScansTheQueuesAndPrintsASampleJob) {
    FakeClock clock(DateTime::fromLocal(2024, 5, 1, 9, 0, 0));
    Clock::setInstance(&clock);
    ConnectingPrinterState state;
    runTask(state._scanPrinters());
    std::vector<std::string> names;
    for (const auto& device : state.installedPrinters())
        names.push_back(device.toText());
    // Sorted first, so the test does not depend on the order in which the server lists its queues.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{R"({"name":"kitchen","vendorId":null,"productId":null})",
                                               R"({"name":"paused","vendorId":null,"productId":null})",
                                               R"({"name":"receipt","vendorId":null,"productId":null})"}));

    state.selectPrinter(PrivateCups::receiptQueue);
    ASSERT_TRUE(state._addPrinter());
    // The added printer is record 0. Kind and copies must both be set before printing, or the
    // print would succeed without sending a job.
    state.setKitchen(0, true);
    state.setKitchenCopies(0, "1");
    const ScreenOutcome outcome = runTask(state._printSample(0));
    EXPECT_EQ(outcome.text(), "Print successful!");
    // The success message tells only that the job was handed over, so wait for the server to
    // deliver it before comparing.
    const auto captured = cups().waitForJob(PrivateCups::receiptQueue, 1, 10s);
    ASSERT_TRUE(captured);
    EXPECT_EQ(*captured,
              EscPosEncoder(PaperSize::mm58).encode(ConnectingPrinterState::_generatePrintData("Kitchen")))
        << "the job holds the ticket exactly as encoded";
}
