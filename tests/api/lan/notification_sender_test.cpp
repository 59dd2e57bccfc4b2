/*
 * Checks both ends of a LAN notification: what the sender puts on the wire, and whether a real
 * local server accepts it. Most tests aim the sender at the scripted back office on loopback and
 * read back the recorded request or the captured log. The last one starts a LocalServer in its
 * place and looks at the toasts it raised. The shared state is installation.json in the support
 * directory, so the moment a test writes the key, relative to creating the server or sending,
 * decides the outcome.
 */
#include "api/lan/local_server.h"
#include "api/lan/notification_sender.h"
#include "fake_back_office_fixture.h"
#include "fake_desktop_notifications.h"
#include "fake_receipt_printer.h"
#include "fake_speech.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>

class NotificationSenderTest : public BackOfficeTest {
protected:
    NotificationSender sender() { return NotificationSender("127.0.0.1", m_fake.port()); }

    // Opening with WriteOnly truncates, so each call replaces the previous key, and the file is
    // flushed and closed when it goes out of scope. A failed ASSERT leaves only this helper; the
    // calling test carries on.
    void writeKey(const std::string& key) {
        QFile file(QString::fromStdString(supportDir() + "/installation.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(Json{{"notification_key", key}}.dump()));
    }
};

TEST_F(NotificationSenderTest, PostsTheNotificationAndTheKeyOnlyWhenOneIsSet) {
    m_fake.script("POST", "/receive", FakeReply::text(200, "✅ Notification shown", "text/plain"));
    EXPECT_TRUE(runTask(sender().sendNotification("Table 4", "Order \"ready\"")));
    ASSERT_EQ(m_fake.requests().size(), 1u);
    const RecordedRequest& plain = m_fake.requests()[0];
    EXPECT_EQ(plain.method, "POST");
    EXPECT_EQ(plain.target, "/receive");
    EXPECT_EQ(plain.appHeaders(), (FakeHeaders{{"content-type", "application/json"}}));
    // Comparing raw text rather than parsed JSON also pins the field order and the escaping of the
    // inner quotes.
    EXPECT_EQ(plain.body, R"({"title":"Table 4","message":"Order \"ready\""})");

    writeKey("shop-key-1");
    EXPECT_TRUE(runTask(sender().sendNotification("t", "m")));
    ASSERT_EQ(m_fake.requests().size(), 2u);
    EXPECT_EQ(m_fake.requests()[1].appHeaders(),
              (FakeHeaders{{"content-type", "application/json"}, {"x-notification-key", "shop-key-1"}}));
}

TEST_F(NotificationSenderTest, FailuresAnswerFalseWithTheirConsoleLine) {
    struct Case {
        const char* name;
        std::function<NotificationSender()> make;
        std::string line;
    };
    FakeReceiptPrinter refusing(FakeReceiptPrinter::Mode::refuse);
    const int closedPort = refusing.port();
    m_fake.script("POST", "/receive", FakeReply::text(404, "Not Found", "text/plain"));
    const std::vector<Case> cases{
        {"404", [this] { return sender(); }, "Failed to send notification: 404"},
        {"closed port", [closedPort] { return NotificationSender("127.0.0.1", closedPort); },
         "Error sending notification: "},
        {"unusable address", [] { return NotificationSender("bad host/x", 8888); },
         "Error sending notification: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per case keeps an earlier case's line out of the count below.
        LogCapture log;
        EXPECT_FALSE(runTask(c.make().sendNotification("t", "m")));
        const auto& lines = log.lines();
        // Matches by prefix, since the connection errors carry further text after the colon, and
        // demands exactly one such line.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.rfind(c.line, 0) == 0; }),
                  1)
            << log.all();
    }
}

TEST_F(NotificationSenderTest, AReceiverThatNeverAnswersCostsOnlyTheLimit) {
    Settings::instance().setDouble(SettingsKeys::notificationSendTimeoutSeconds, 0.3);
    m_fake.script("POST", "/receive", FakeReply::hanging());
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(runTask(sender().sendNotification("t", "m")));
    // The limit is 0.3 s, or 300 ms: 250 leaves slack for timer rounding, while 5000 stays below
    // the 10000 ms fallback, so ignoring the setting would fail here.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_TRUE(log.contains("Error sending notification: ")) << log.all();

    for (double unusable : {0.0, -1.0}) {
        Settings::instance().setDouble(SettingsKeys::notificationSendTimeoutSeconds, unusable);
        EXPECT_EQ(NotificationSender::timeoutMs(), 10000) << unusable;
    }
}

TEST_F(NotificationSenderTest, BothSidesSpeakTheKey) {
    FakeDesktopNotifications toasts;
    FakeSpeech speech;
    NotificationHelper helper(toasts);
    LocalServer::Options options;
    options.address = QHostAddress(QHostAddress::LocalHost);
    // Port 0 lets the system pick a free one, so port() is read only after start().
    options.port = 0;
    writeKey("shop-key-1");
    LocalServer server(helper, options);
    runTask(server.start());
    NotificationSender toServer("127.0.0.1", server.port());
    EXPECT_TRUE(runTask(toServer.sendNotification("Kitchen", "Table 9 is ready")));
    ASSERT_EQ(toasts.toasts().size(), 1u);
    EXPECT_EQ(toasts.toasts()[0].body, "Table 9 is ready");

    // A terminal with another key is refused, and says so.
    writeKey("other-key");
    LogCapture log;
    EXPECT_FALSE(runTask(toServer.sendNotification("Kitchen", "again")));
    EXPECT_TRUE(log.contains("Failed to send notification: 403")) << log.all();
    EXPECT_EQ(toasts.toasts().size(), 1u);
}
