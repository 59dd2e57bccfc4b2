#include "byte_text.h"
#include "fake_receipt_printer.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "load_margin.h"
#include "pos_test.h"
#include "printing/ticket_transport.h"

#include <chrono>

using namespace std::chrono_literals;
using Clock_ = std::chrono::steady_clock;

namespace {

QCoro::Task<QByteArray> ready(QByteArray bytes) {
    co_return bytes;
}

QByteArray pattern(qsizetype size) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

} // namespace

class TicketTransportTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        Settings::instance().setDouble(SettingsKeys::printerConnectTimeoutSeconds, 0.3);
    }

    int m_made = 0;
    TicketBytes counted(QByteArray ticket) {
        return [this, ticket]() {
            ++m_made;
            return ready(ticket);
        };
    }
};

// The printer gets the initialisation, FS . and the ticket, and the
// connection stays open for the hold time after the last byte.
TEST_F(TicketTransportTest, NetworkPrinterReceivesTheTicketThenTheConnectionCloses) {
    FakeReceiptPrinter printer;
    const QByteArray ticket = bytesOf("1b 24 00 00 1c 2e 'Hello' 0a 1d 56 30");
    const auto started = Clock_::now();
    const TransportResult result =
        runTask(TicketTransport::sendToNetwork("127.0.0.1", printer.port(), counted(ticket)));
    EXPECT_GE(Clock_::now() - started, 300ms);
    EXPECT_TRUE(result.reached);
    EXPECT_TRUE(result.sent);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(m_made, 1);

    ASSERT_TRUE(printer.waitForEnded(1, 5s));
    const auto connection = printer.connections().at(0);
    EXPECT_EQ(hexOf(connection.bytes), "1b 40 1c 2e " + hexOf(ticket));
    EXPECT_GE(connection.closed - connection.lastByte, 250ms);
}

// Every way of not reaching the printer answers its own reason (the client's
// timeout text only when the time limit ran out) and costs no ticket
// generation.
TEST_F(TicketTransportTest, UnreachablePrinterIsReportedWithoutMakingTheTicket) {
    FakeReceiptPrinter refusing(FakeReceiptPrinter::Mode::refuse);
    FakeReceiptPrinter hanging(FakeReceiptPrinter::Mode::hang);
    struct Case {
        const char* name;
        std::string host;
        long long port;
        std::chrono::milliseconds atLeast;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {"refused", "127.0.0.1", refusing.port(), 0ms, "Connection refused"},
        {"no answer", "127.0.0.1", hanging.port(), 280ms, "Error. Printer connection timeout"},
        {"port zero", "127.0.0.1", 0, 0ms, "Invalid port 0"},
        {"port too large", "127.0.0.1", 70000, 0ms, "Invalid port 70000"},
        {"untrimmed address", " 127.0.0.1", refusing.port(), 0ms, "Connection refused"},
    };
    for (const auto& c : cases) {
        m_made = 0;
        const auto started = Clock_::now();
        const TransportResult result = runTask(TicketTransport::sendToNetwork(c.host, c.port, counted("x")));
        const auto took = Clock_::now() - started;
        EXPECT_FALSE(result.reached) << c.name;
        EXPECT_FALSE(result.sent) << c.name;
        EXPECT_EQ(result.failure, c.failure) << c.name;
        EXPECT_EQ(m_made, 0) << c.name;
        EXPECT_GE(took, c.atLeast) << c.name;
        EXPECT_LT(took, 3s) << c.name;
    }
}

TEST_F(TicketTransportTest, ConnectTimeoutComesFromTheSettings) {
    EXPECT_EQ(TicketTransport::connectTimeout(), 300ms);
    Settings::instance().remove(SettingsKeys::printerConnectTimeoutSeconds);
    EXPECT_EQ(TicketTransport::connectTimeout(), 10s);
    Settings::instance().setInt(SettingsKeys::printerConnectTimeoutSeconds, 0);
    EXPECT_EQ(TicketTransport::connectTimeout(), 10s);
}

// A printer that reads slowly still gets the whole ticket: the connection is
// closed only after every byte was handed over, and closing keeps them.
TEST_F(TicketTransportTest, SlowPrinterGetsEveryByte) {
    // Slow is not stalled: the kernel wakes a writer only once much of its
    // buffer is free again, so allow for that.
    Settings::instance().setDouble(SettingsKeys::printerConnectTimeoutSeconds, 5);
    FakeReceiptPrinter printer(FakeReceiptPrinter::Mode::slowRead);
    const QByteArray ticket = pattern(4 << 20);
    const TransportResult result =
        runTask(TicketTransport::sendToNetwork("127.0.0.1", printer.port(), counted(ticket)));
    EXPECT_TRUE(result.sent) << result.failure;
    ASSERT_TRUE(printer.waitForEnded(1, 20s));
    const QByteArray received = printer.connections().at(0).bytes;
    ASSERT_EQ(received.size(), ticket.size() + 4);
    EXPECT_TRUE(received.endsWith(ticket));
}

// A printer that stops taking bytes is given up after the timeout instead of
// holding the sale.
TEST_F(TicketTransportTest, StalledPrinterIsGivenUp) {
    FakeReceiptPrinter printer(FakeReceiptPrinter::Mode::stall);
    const auto started = Clock_::now();
    const TransportResult result =
        runTask(TicketTransport::sendToNetwork("127.0.0.1", printer.port(), counted(pattern(16 << 20))));
    // Connected at once, then the limit passes once with nothing taken.
    EXPECT_LT(Clock_::now() - started,
              2 * TicketTransport::connectTimeout() + std::chrono::milliseconds(loadMarginMs));
    EXPECT_TRUE(result.reached);
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(result.failure, "The printer stopped taking bytes");
}

// What counts is what the printer acknowledged. A printer that never reads
// still acknowledges a ticket its receive buffer holds (printed: nothing
// else can be told); a larger one sits in our send queue and fails once the
// time limit is up. Either way it is sent once.
TEST_F(TicketTransportTest, APrinterThatNeverReadsHasTakenOnlyWhatItsBufferHolds) {
    struct Case {
        const char* name;
        qsizetype size;
        bool printed;
    };
    for (const Case& c :
         {Case{"within its buffer", 200, true}, Case{"larger than its buffers", 64 << 10, false}}) {
        FakeReceiptPrinter printer(FakeReceiptPrinter::Mode::stall);
        m_made = 0;
        const auto started = Clock_::now();
        const TransportResult result =
            runTask(TicketTransport::sendToNetwork("127.0.0.1", printer.port(), counted(pattern(c.size))));
        const auto took = Clock_::now() - started;
        EXPECT_TRUE(result.reached) << c.name;
        EXPECT_EQ(result.sent, c.printed) << c.name;
        EXPECT_EQ(result.failure, c.printed ? "" : "not taken by the printer") << c.name;
        EXPECT_GE(took, 280ms) << c.name << ": the hold, or the limit";
        EXPECT_LT(took, 2s) << c.name;
        EXPECT_EQ(m_made, 1) << c.name;
        EXPECT_EQ(printer.accepted(), 1u) << c.name;
    }
}

// Bytes the system took are not yet printed: a printer that resets the
// connection before the hold ends has dropped the ticket. The next ticket,
// to it or to another printer, is sent as usual.
TEST_F(TicketTransportTest, APrinterThatResetsDuringTheHoldIsNotCountedAsPrinted) {
    FakeReceiptPrinter resetting(FakeReceiptPrinter::Mode::reset);
    FakeReceiptPrinter healthy;
    for (int round = 0; round < 2; ++round) {
        const TransportResult dropped =
            runTask(TicketTransport::sendToNetwork("127.0.0.1", resetting.port(), counted("ticket")));
        EXPECT_TRUE(dropped.reached) << round;
        EXPECT_FALSE(dropped.sent) << round;
        EXPECT_EQ(dropped.failure.rfind("Connection lost: ", 0), 0u) << dropped.failure;
        ASSERT_TRUE(resetting.waitForEnded(round + 1, 5s));
        const auto connection = resetting.connections().at(round);
        EXPECT_TRUE(connection.reset);
        EXPECT_EQ(hexOf(connection.bytes), "1b 40 1c 2e " + hexOf("ticket"));

        const TransportResult next =
            runTask(TicketTransport::sendToNetwork("127.0.0.1", healthy.port(), counted("next")));
        EXPECT_TRUE(next.sent) << next.failure;
    }
    EXPECT_EQ(m_made, 4);
    ASSERT_TRUE(healthy.waitForEnded(2, 5s));
    for (const auto& connection : healthy.connections())
        EXPECT_EQ(hexOf(connection.bytes), "1b 40 1c 2e " + hexOf("next"));
}
