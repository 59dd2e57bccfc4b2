/*
 * Runs DesktopNotifications without a bus, on a bus with a notification service and on a bus
 * without one. A fake service on a private dbus-daemon records each toast and hands out its id;
 * the test then sends that id back in a signal, as a tap would, and checks what reaches the
 * handler. Where no service answers, the toast becomes a console line, and the last suite pins how
 * Log::printable keeps such text on one line.
 */
#include "helpers/desktop_notifications.h"
#include "helpers/log.h"
#include "pos_test.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVariantMap>

namespace {

// The notification service as the desktop offers it, on a private bus.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList received; // app name | replaces id | summary | body
    // Raised before it is returned, so the first toast gets 42 and the second 43; the taps in the
    // test rely on these numbers.
    uint nextId = 41;

public slots:
    // Qt finds the slot by its name and argument types, so the unused parameters must stay for the
    // call to arrive.
    uint Notify(const QString& appName, uint replacesId, const QString&, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int) {
        // Summary and body go into one arg call, which fills both in a single pass: a "%4" inside
        // the summary would stay plain text.
        received << QStringLiteral("%1|%2|%3|%4").arg(appName).arg(replacesId).arg(summary, body);
        return ++nextId;
    }
};

// A missing daemon and one that prints nothing within five seconds both leave the address empty;
// ok() is then false and the tests skip.
class PrivateBus {
public:
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty())
            return;
        // Without forking, the daemon stays this object's child, so the destructor can kill it. It
        // prints its address on standard output, where the constructor reads it.
        m_process.start(daemon, {"--session", "--nofork", "--nopidfile", "--print-address"});
        if (!m_process.waitForReadyRead(5000))
            return;
        m_address = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // Qt keeps connections by name for the whole process. Without the disconnects, the next test
    // asking for the same name would get the connection to the dead bus.
    ~PrivateBus() {
        QDBusConnection::disconnectFromBus("pos-test-client");
        QDBusConnection::disconnectFromBus("pos-test-service");
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    bool ok() const { return !m_address.isEmpty(); }
    QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(m_address, name); }

private:
    QProcess m_process;
    QString m_address;
};

} // namespace

class DesktopNotificationsTest : public PosTest {};

TEST_F(DesktopNotificationsTest, WithoutABusAToastIsAConsoleLine) {
    LogCapture log;
    // A name that was never connected gives a closed connection, so the test cannot reach the
    // desktop's real bus.
    DesktopNotifications notifications(QDBusConnection(QStringLiteral("never-connected")));
    runTask(notifications.initialize({"Quorbel POS", "com.quorbel.pos", "{guid}"}, nullptr));
    runTask(notifications.show(0, "Table 4", "Order ready"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Table 4: Order ready"), std::string::npos) << log.all();

    // A title from another terminal cannot start a console line of its own.
    runTask(notifications.show(0, "Table 4\n✅ Server running on http://10.0.0.9:8888", "Order\r\nready"));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[1].find_first_of("\r\n"), std::string::npos) << log.lines()[1];
    EXPECT_NE(log.lines()[1].find("Table 4?✅ Server running"), std::string::npos) << log.lines()[1];
}

TEST_F(DesktopNotificationsTest, ToastsGoToTheServiceAndATapReachesTheHandler) {
    PrivateBus bus;
    if (!bus.ok())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QDBusConnection serviceBus = bus.connect("pos-test-service");
    FakeNotificationService service;
    ASSERT_TRUE(serviceBus.registerService("org.freedesktop.Notifications"));
    ASSERT_TRUE(serviceBus.registerObject("/org/freedesktop/Notifications", &service,
                                          QDBusConnection::ExportAllSlots));

    LogCapture log;
    DesktopNotifications notifications(bus.connect("pos-test-client"));
    std::vector<std::string> taps;
    runTask(notifications.initialize({"quorbelpos", "com.example.quorbelpos", "guid"},
                                     [&taps](const std::string& payload) { taps.push_back(payload); }));
    // A later initialisation without a handler keeps the first one.
    runTask(notifications.initialize({"Quorbel POS", "com.quorbel.pos", "guid"}, nullptr));
    runTask(notifications.show(0, "Kitchen", "Table 4 is ready", std::string("order-17")));
    runTask(notifications.show(0, "Waiter", "Come here"));
    // The app name is the one from the second initialisation: later details replace the earlier
    // ones, while the handler stays.
    ASSERT_EQ(service.received,
              (QStringList{"Quorbel POS|0|Kitchen|Table 4 is ready", "Quorbel POS|0|Waiter|Come here"}));
    EXPECT_TRUE(log.lines().empty()) << log.all();

    auto click = [&serviceBus](uint id) {
        QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                         "org.freedesktop.Notifications", "ActionInvoked");
        signal << id << QStringLiteral("default");
        serviceBus.send(signal);
    };
    // 42 is the toast with a payload. 43 was shown without one, and its tap reaches the handler as
    // the text "null".
    click(42);
    click(43);
    click(7); // another program's toast
    QTRY_COMPARE_WITH_TIMEOUT(taps.size(), size_t(2), 5000);
    EXPECT_EQ(taps, (std::vector<std::string>{"order-17", "null"}));
    // Signals arrive through the event loop, so a wrong third tap could come late; the wait gives
    // it time to show.
    QTest::qWait(100);
    EXPECT_EQ(taps.size(), 2u);
}

TEST_F(DesktopNotificationsTest, ABusWithoutTheServiceFallsBackToTheConsole) {
    PrivateBus bus;
    if (!bus.ok())
        GTEST_SKIP() << "dbus-daemon is not installed";
    LogCapture log;
    DesktopNotifications notifications(bus.connect("pos-test-client"));
    runTask(notifications.initialize({"quorbelpos", "x", "y"}, nullptr));
    runTask(notifications.show(0, "Kitchen", "Table 4 is ready"));
    EXPECT_TRUE(log.contains("Kitchen: Table 4 is ready")) << log.all();
}

#include "desktop_notifications_test.moc"

// The console line of a toast carries texts from other terminals; what keeps
// them to one line.
struct PrintableCase {
    // Becomes part of the test's name, so it takes letters and digits only and must be unique.
    const char* name;
    std::string text;
    std::string shown;
};

class LogPrintable : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(LogPrintable, ControlCharactersCannotBreakTheLine) {
    EXPECT_EQ(Log::printable(GetParam().text), GetParam().shown);
}

// One question mark stands for a whole character, not a byte: C2 85 gives a single one. The
// literals are split because a hex escape would otherwise take the following b or c as another
// digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, LogPrintable,
    ::testing::Values(
        PrintableCase{"Plain", "Order #12 (READY)", "Order #12 (READY)"},
        PrintableCase{"ArabicAndEmojiKept", "طاولة ٤ ✅", "طاولة ٤ ✅"},
        PrintableCase{"NewlineForgesNoLine", "Table 4\n✅ Server running", "Table 4?✅ Server running"},
        PrintableCase{"CarriageReturnTabEscapeDelete", "a\rb\tc\x1b[2Jd\x7f", "a?b?c?[2Jd?"},
        PrintableCase{"C1Controls", "a\xc2\x85" "b\xc2\x9b" "c", "a?b?c"},
        PrintableCase{"LatinOneAboveC1Kept", "caf\xc3\xa9 \xc2\xa0x", "caf\xc3\xa9 \xc2\xa0x"},
        PrintableCase{"LineAndParagraphSeparators", "a\xe2\x80\xa8" "b\xe2\x80\xa9" "c", "a?b?c"},
        PrintableCase{"TruncatedSequenceAtTheEnd", std::string("a\xc2", 2), std::string("a\xc2", 2)}),
    [](const ::testing::TestParamInfo<PrintableCase>& info) { return std::string(info.param.name); });
