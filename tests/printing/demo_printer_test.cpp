/*
 * Checks that an invoice sent through DemoPrinter reaches the chosen printer with the right
 * ticket, and that failures come back in the result and in the log. Each test builds a printer
 * record and runs _sendInvoiceToPrinter with two layouts that note their arguments in g_made and
 * return short, recognisable bytes. What was printed is then read from a fake network printer or
 * from a queue of the private CUPS server. g_made and g_failGeneration are shared by the tests, so
 * SetUp resets them before each one.
 */
#include "byte_text.h"
#include "cups_fixture.h"
#include "fake_receipt_printer.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "printing/demo_printer.h"

#include <QCoro/QCoroTimer>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// What the generators were asked for, in order.
std::vector<std::string> g_made;
// The layouts read this only after their pause, so a failing one has already been noted in g_made
// and throws from a resumed coroutine.
bool g_failGeneration = false;

// The result depends only on the kind and the invoice number, so a test gets the expected bytes by
// calling this again with the same arguments.
QByteArray ticketBytes(const std::string& kind, const Json& data) {
    return bytesOf("1b 24 00 00 1c 2e") +
           QByteArray::fromStdString(kind + " " + data.value("invoice_no", "")) + bytesOf("0a 1d 56 30");
}

// Both suspend a moment, as real layouts do while they look names up.
QCoro::Task<QByteArray> kitchenLayout(Json data, bool modified, std::string title, DrawerPulse) {
    // Noted before the pause, so g_made keeps the order in which layouts were started, not
    // finished. The brackets make blanks in the title visible, as in "Kitchen W7 modified [
    // Reprint ]".
    g_made.push_back("Kitchen " + data.value("invoice_no", "") + (modified ? " modified" : "") + " [" +
                     title + "]");
    co_await QCoro::sleepFor(30ms);
    if (g_failGeneration)
        throw std::runtime_error("broken payload");
    co_return ticketBytes("KITCHEN", data);
}

// The arguments are taken by value because data is read again after the pause, when a caller's
// temporary could be gone.
QCoro::Task<QByteArray> customerLayout(Json data, bool, std::string title, DrawerPulse) {
    g_made.push_back("Customer " + data.value("invoice_no", "") + " [" + title + "]");
    co_await QCoro::sleepFor(30ms);
    if (g_failGeneration)
        throw std::runtime_error("broken payload");
    co_return ticketBytes("RECEIPT", data);
}

// The two recording layouts above.
TicketLayouts recordingLayouts() {
    return TicketLayouts{kitchenLayout, customerLayout};
}

Json payload(const std::string& invoice) {
    return Json{{"invoice_no", invoice}};
}

SavedPrinter record(const std::string& text) {
    return *SavedPrinter::fromText(text);
}

// The name goes into the JSON as it stands, so it must hold no quote or backslash.
SavedPrinter networkRecord(const std::string& name, int port) {
    return record(R"({"name":")" + name + R"(","ip":"127.0.0.1","port":)" + std::to_string(port) + "}");
}

} // namespace

class DemoPrinterTest : public CupsFixture {
protected:
    // The short connect timeout of 0.3 seconds is what ends the attempt on the hanging printer in
    // the unreachable test.
    void SetUp() override {
        CupsFixture::SetUp();
        g_made.clear();
        g_failGeneration = false;
        Settings::instance().setDouble(SettingsKeys::printerConnectTimeoutSeconds, 0.3);
    }

    // Runs the coroutine to its end, so tests read as plain calls. An exception thrown inside
    // comes out of here, which GenerationErrorReachesTheCaller relies on.
    TicketSendResult send(const Json& data, const SavedPrinter& printer, const std::string& kind,
                          bool modified = false, const std::string& title = "") {
        return runTask(DemoPrinter::_sendInvoiceToPrinter(data, printer, kind, modified, title, recordingLayouts()));
    }
};

TEST_F(DemoPrinterTest, NetworkRecordGetsInitialisationThenTheTicket) {
    LogCapture log;
    FakeReceiptPrinter printer;
    const SavedPrinter target = networkRecord("IP Printer", printer.port());
    const TicketSendResult result = send(payload("W7"), target, "Kitchen", true, " Reprint ");
    EXPECT_TRUE(result.printed);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(g_made, (std::vector<std::string>{"Kitchen W7 modified [ Reprint ]"}));
    // The bytes are read only once the connection has ended, so that they are complete: 1b 40 1c
    // 2e, then the whole ticket, which itself starts with 1b 24.
    ASSERT_TRUE(printer.waitForEnded(1, 5s));
    EXPECT_EQ(hexOf(printer.connections().at(0).bytes),
              "1b 40 1c 2e " + hexOf(ticketBytes("KITCHEN", payload("W7"))));
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines()[0], "THE PRINTER DATA INSIDE sENDINVOCE " + target.toText());
    EXPECT_EQ(cups().capturedJobs(PrivateCups::receiptQueue), 0);
}

// Only "Kitchen" itself selects the kitchen ticket; an installed printer's
// raw job starts with the ticket's own first byte.
TEST_F(DemoPrinterTest, KindSelectsTheTicketExactly) {
    const std::vector<std::pair<std::string, std::string>> cases = {{"Kitchen", "KITCHEN"},
                                                                    {"kitchen", "RECEIPT"},
                                                                    {"KITCHEN", "RECEIPT"},
                                                                    {"Customer", "RECEIPT"},
                                                                    {"", "RECEIPT"}};
    // Also the id of the job to wait for: the third case is job 3. Each case must produce exactly
    // one job, or later waits would look for the wrong id.
    int jobs = 0;
    for (const auto& [kind, ticket] : cases) {
        const TicketSendResult result =
            send(payload("W1"), SavedPrinter::installed(PrivateCups::receiptQueue), kind);
        EXPECT_TRUE(result.printed) << kind;
        ++jobs;
        // Job ids count from 1 on a fresh server.
        const auto captured = cups().waitForJob(PrivateCups::receiptQueue, jobs, 10s);
        ASSERT_TRUE(captured) << kind;
        EXPECT_EQ(hexOf(*captured), hexOf(ticketBytes(ticket, payload("W1")))) << kind;
    }
}

// A network printer that cannot be reached falls through to the installed
// printer of the record's name; "IP Printer" names none, so nothing is made.
TEST_F(DemoPrinterTest, UnreachableNetworkPrinterFallsThroughAndReports) {
    FakeReceiptPrinter refusing(FakeReceiptPrinter::Mode::refuse);
    FakeReceiptPrinter hanging(FakeReceiptPrinter::Mode::hang);
    for (const auto& [port, reason] : {std::pair{refusing.port(), "Connection refused"},
                                       std::pair{hanging.port(), "Error. Printer connection timeout"}}) {
        // A new capture for each round, because the whole log is compared below: the record first,
        // then the two failures in the order they happened.
        LogCapture log;
        g_made.clear();
        const SavedPrinter target = networkRecord("IP Printer", port);
        const TicketSendResult result = send(payload("W2"), target, "Customer");
        const std::vector<std::string> failures = {std::string("Failed to connect to network printer: ") + reason,
                                                   "Failed to connect to USB printer: IP Printer"};
        EXPECT_FALSE(result.printed);
        EXPECT_EQ(result.reason, reason) << "the network's reason, not the fallback's";
        EXPECT_EQ(result.failures, failures);
        EXPECT_EQ(log.lines(),
                  (std::vector<std::string>{"THE PRINTER DATA INSIDE sENDINVOCE " + target.toText(),
                                            failures[0], failures[1]}));
        EXPECT_TRUE(g_made.empty());
    }
}

// A printer that took the bytes and reset the connection is reported like one
// that failed while sending, and the ticket goes nowhere else (it may be
// partly out).
TEST_F(DemoPrinterTest, APrinterThatResetsAfterTakingTheTicketIsAFailure) {
    FakeReceiptPrinter resetting(FakeReceiptPrinter::Mode::reset);
    LogCapture log;
    const TicketSendResult result =
        send(payload("W3"), networkRecord("IP Printer", resetting.port()), "Kitchen");
    EXPECT_FALSE(result.printed);
    // A single failure shows that the installed printer was not tried: none is called "IP
    // Printer", so a try would have added a second entry.
    ASSERT_EQ(result.failures.size(), 1u);
    // With position 0, rfind matches only at the very start, so this checks the prefix and leaves
    // the wording after it open.
    EXPECT_EQ(result.failures[0].rfind("Failed to send to network printer: Connection lost: ", 0), 0u)
        << result.failures[0];
    EXPECT_TRUE(log.contains(result.failures[0]));
    EXPECT_EQ(cups().capturedJobs(PrivateCups::receiptQueue), 0);
}

TEST_F(DemoPrinterTest, RecordsThatEndOnTheInstalledPrinter) {
    FakeReceiptPrinter refusing(FakeReceiptPrinter::Mode::refuse);
    FakeReceiptPrinter listening;
    struct Case {
        const char* name;
        SavedPrinter printer;
        // Failures expected although the ticket is printed: a refused network attempt stays in the
        // list after the installed printer has taken over.
        size_t failures;
    };
    // The blank-address record carries the port of a printer that does listen, so a connection
    // made there would show in listening.accepted() at the end.
    const std::vector<Case> cases = {
        {"network record of an installed name", networkRecord(PrivateCups::kitchenQueue, refusing.port()), 1},
        {"blank address",
         record(R"({"name":"kitchen","ip":"  ","port":)" + std::to_string(listening.port()) + "}"), 0},
        {"null address", record(R"({"name":"kitchen","ip":null})"), 0},
        {"installed record", SavedPrinter::installed(PrivateCups::kitchenQueue), 0},
    };
    int jobs = 0;
    for (const auto& c : cases) {
        const TicketSendResult result = send(payload("W3"), c.printer, "Customer");
        EXPECT_TRUE(result.printed) << c.name;
        EXPECT_EQ(result.failures.size(), c.failures) << c.name;
        const auto captured = cups().waitForJob(PrivateCups::kitchenQueue, ++jobs, 10s);
        ASSERT_TRUE(captured) << c.name;
        EXPECT_EQ(hexOf(*captured), hexOf(ticketBytes("RECEIPT", payload("W3")))) << c.name;
    }
    EXPECT_EQ(listening.accepted(), 0u);
}

TEST_F(DemoPrinterTest, MissingInstalledPrinterIsReportedWithoutMakingTheTicket) {
    LogCapture log;
    const TicketSendResult result = send(payload("W4"), SavedPrinter::installed("Missing"), "Kitchen");
    EXPECT_FALSE(result.printed);
    EXPECT_EQ(result.failures, (std::vector<std::string>{"Failed to connect to USB printer: Missing"}));
    EXPECT_TRUE(log.contains("Failed to connect to USB printer: Missing"));
    // The installed printer is opened before the layout is asked for a ticket, so a failed opening
    // leaves this empty.
    EXPECT_TRUE(g_made.empty());

    // A queue that refuses jobs opens, and its failed job is reported too.
    const TicketSendResult paused =
        send(payload("W4"), SavedPrinter::installed(PrivateCups::pausedQueue), "Kitchen");
    EXPECT_FALSE(paused.printed);
    ASSERT_EQ(paused.failures.size(), 1u);
    EXPECT_EQ(paused.failures[0].rfind("Failed to print to USB printer: paused (", 0), 0u)
        << paused.failures[0];
}

// A generator's error reaches the caller; the connection it was made for is
// closed, not left open.
TEST_F(DemoPrinterTest, GenerationErrorReachesTheCaller) {
    g_failGeneration = true;
    FakeReceiptPrinter printer;
    EXPECT_THROW(send(payload("W5"), networkRecord("IP Printer", printer.port()), "Kitchen"),
                 std::runtime_error);
    // The layout runs only after the network connection is open, so the printer has seen one
    // connection, which must end although no ticket came of it.
    EXPECT_TRUE(printer.waitForEnded(1, 5s));
    EXPECT_THROW(send(payload("W5"), SavedPrinter::installed(PrivateCups::receiptQueue), "Customer"),
                 std::runtime_error);
    EXPECT_EQ(cups().capturedJobs(PrivateCups::receiptQueue), 0);
}

// Each print run opens its own printer, so two runs at once cannot swap
// their tickets between printers.
TEST_F(DemoPrinterTest, TwoRunsAtOnceKeepTheirOwnPrinters) {
    // The records are taken by value so that they live in the coroutine's frame until both sends
    // have finished.
    auto both = [](SavedPrinter kitchen, SavedPrinter receipt) -> QCoro::Task<std::vector<TicketSendResult>> {
        // QCoro tasks start running when called, so both sends are under way before the first
        // co_await, and the pause in the layouts lets them overlap. The kitchen result is at index
        // 0 whichever finishes first.
        auto first =
            DemoPrinter::_sendInvoiceToPrinter(payload("K1"), kitchen, "Kitchen", false, "", recordingLayouts());
        auto second =
            DemoPrinter::_sendInvoiceToPrinter(payload("R1"), receipt, "Customer", false, "", recordingLayouts());
        std::vector<TicketSendResult> results;
        results.push_back(co_await std::move(first));
        results.push_back(co_await std::move(second));
        co_return results;
    };
    const auto results = runTask(both(SavedPrinter::installed(PrivateCups::kitchenQueue),
                                      SavedPrinter::installed(PrivateCups::receiptQueue)));
    EXPECT_TRUE(results.at(0).printed && results.at(1).printed);
    ASSERT_EQ(g_made.size(), 2u);
    // The jobs have the ids 1 and 2, but which queue got which depends on timing, so both ids are
    // tried on both queues. If the receipt is job 1, the first round waits 500 ms in vain for the
    // kitchen job and the second round finds it as job 2.
    std::optional<QByteArray> kitchenJob, receiptJob;
    for (int id = 1; id <= 2; ++id) {
        if (!kitchenJob)
            kitchenJob = cups().waitForJob(PrivateCups::kitchenQueue, id, 500ms);
        if (!receiptJob)
            receiptJob = cups().waitForJob(PrivateCups::receiptQueue, id, 500ms);
    }
    ASSERT_TRUE(kitchenJob && receiptJob);
    EXPECT_EQ(hexOf(*kitchenJob), hexOf(ticketBytes("KITCHEN", payload("K1"))));
    EXPECT_EQ(hexOf(*receiptJob), hexOf(ticketBytes("RECEIPT", payload("R1"))));
}
