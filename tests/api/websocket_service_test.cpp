/*
 * Runs WebSocketService against a local TLS push server and a fake connectivity monitor. A test
 * stores the endpoint in Settings, builds a service with makeService and calls connect with a
 * handler and registration(). It then waits in waitUntil or qWait, which run the Qt event loop
 * that the sockets and timers need. Results are read from the frames the server kept, from
 * retryCount and, for the retry paths, mainly from exact log lines, so rewording a log message in
 * the service breaks tests here.
 */
#include "api/websocket_service.h"

#include "fake_connectivity.h"
#include "fake_push_server.h"
#include "pos_test.h"
#include "test_tls.h"

#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <QElapsedTimer>
#include <QTest>

#include <gmock/gmock.h>

using namespace std::chrono_literals;

namespace {

// Counts lines, not occurrences: a line that holds the fragment twice still adds one.
int countLines(const LogCapture& log, const std::string& fragment) {
    int n = 0;
    for (const auto& line : log.lines())
        if (line.find(fragment) != std::string::npos)
            ++n;
    return n;
}

// The TLS test searches the whole log for this text, so it must stay something that no ordinary
// log line could contain.
const std::string kToken = "tok-7f3a-SECRET";

// Gives equal content at every call, so a test can compare the dump() of a fresh copy with the
// text of the first frame on a connection.
Json registration() {
    Json user;
    user["username"] = "cashier";
    user["token"] = kToken;
    user["user_id"] = 7;
    Json message;
    message["type"] = "register";
    message["user"] = user;
    message["platform"] = "pos";
    return message;
}

class WebSocketServiceTest : public PosTest {
protected:
    // Every test starts with notifications switched on; the test of the disabled case has to take
    // the key away again.
    void SetUp() override {
        PosTest::SetUp();
        Settings::instance().setBool(SettingsKeys::enableWebSocketNotification, true);
    }

    // The defaults suit short tests: a retry comes after 40 ms, while a ping interval of 10 s
    // keeps pings out of the frames. Tests pass 10 s as the retry delay when no delayed retry may
    // happen while they look. Passing nullopt for ssl gives the service no TLS configuration of
    // its own, which the system trust case needs.
    std::unique_ptr<WebSocketService>
    makeService(std::chrono::milliseconds retryDelay = 40ms, std::chrono::milliseconds ping = 10s,
                std::optional<QSslConfiguration> ssl = TestTls::instance().clientTrustingTestCa()) {
        WebSocketService::Options options;
        options.retryDelay = retryDelay;
        options.pingInterval = ping;
        options.ssl = std::move(ssl);
        options.monitor = m_monitor;
        return std::make_unique<WebSocketService>(options);
    }

    // Each test calls this before it builds its service, so the address is in place by the time
    // connect runs.
    void useEndpoint(const std::string& url) {
        Settings::instance().setString(SettingsKeys::pushNotificationUrl, url);
    }

    // Returns false when the time runs out with the condition still unmet, so callers wrap it in
    // ASSERT_TRUE; otherwise a test would go on and index frames that never came.
    static bool waitUntil(const std::function<bool()>& condition, int ms = 5000) {
        return QTest::qWaitFor(condition, ms);
    }

    // Shared with every service that makeService builds, which is how set and report in a test
    // reach the service. The services are locals of the test bodies, so they are gone before the
    // fixture's members are destroyed.
    std::shared_ptr<FakeConnectivity> m_monitor = std::make_shared<FakeConnectivity>();
    FakePushServer m_server{TestTls::instance().serverConfiguration()};
    LogCapture m_log;
};

TEST_F(WebSocketServiceTest, DisabledSettingConnectsNothingAndWatchesNothing) {
    // Removing the key, rather than storing false, also shows that an absent setting counts as
    // off.
    Settings::instance().remove(SettingsKeys::enableWebSocketNotification);
    ASSERT_TRUE(m_server.listen());
    useEndpoint(m_server.url());
    auto service = makeService();

    service->connect([](const Json&) {}, registration());
    // Gives a wrongly started connection time to reach the server; without running the event loop
    // the count of 0 below would prove nothing.
    QTest::qWait(100);

    // ElementsAre matches the whole log, so a single further line fails the test as well.
    EXPECT_THAT(m_log.lines(), ::testing::ElementsAre(
                                   "WebSocket notification is disabled in settings. Connection aborted."));
    EXPECT_FALSE(service->isConnected());
    EXPECT_EQ(m_monitor->subscribers(), 0);
    EXPECT_EQ(m_server.connectionCount(), 0);
}

TEST_F(WebSocketServiceTest, SendsRegistrationFirstOverVerifiedTlsThenPings) {
    ASSERT_TRUE(m_server.listen());
    useEndpoint(m_server.url());
    auto service = makeService(40ms, 30ms);

    service->connect([](const Json&) {}, registration());
    // Already true straight after connect, before the test has waited for the server to see
    // anything.
    EXPECT_TRUE(service->isConnected());
    // Four frames are the registration and three pings, due after roughly 90 ms at the 30 ms
    // interval. The connection count is tested first because frames()[0] does not exist until a
    // client has arrived.
    ASSERT_TRUE(
        waitUntil([&] { return m_server.connectionCount() == 1 && m_server.frames()[0].size() >= 4; }));

    const auto& frames = m_server.frames()[0];
    EXPECT_EQ(frames[0], registration().dump());
    // Starts at 1 since frame 0 is the registration; nothing but pings may follow it.
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], R"({"type":"ping"})");
    EXPECT_EQ(m_monitor->subscribers(), 1);
    // Both the token and the message type are looked for, so logging the registration even with
    // its token cut out would fail.
    EXPECT_THAT(m_log.all(), ::testing::Not(::testing::HasSubstr(kToken)));
    EXPECT_THAT(m_log.all(), ::testing::Not(::testing::HasSubstr("register")));
}

TEST_F(WebSocketServiceTest, HandsObjectsToTheHandlerAndDropsBadFrames) {
    ASSERT_TRUE(m_server.listen());
    useEndpoint(m_server.url());
    auto service = makeService();
    std::vector<Json> received;
    // The handler throws on one message to show that its exceptions stay inside the service: they
    // are logged with the parse error prefix and the connection lives on.
    service->connect(
        [&](const Json& message) {
            if (message.contains("boom"))
                throw std::runtime_error("handler failed");
            received.push_back(message);
        },
        registration());
    // The server needs an open connection before it has anyone to send to.
    ASSERT_TRUE(waitUntil([&] { return m_server.openConnections() == 1; }));

    // Seven frames follow, of which two reach the handler's list: this one and the last. The
    // array, the text that is not JSON, the binary frame, the deep nesting and the throwing
    // handler give one error line each, hence the 5 below.
    m_server.sendText(R"({"status":"registered"})");
    m_server.sendText("[1,2]");
    m_server.sendText("not json");
    m_server.sendBinary("{}");
    // The brackets balance, so only the nesting of 100000 levels is unusual here. It has to end in
    // an error line like any other bad frame, not in an exhausted stack.
    m_server.sendText("{\"data\":" + std::string(100000, '[') + std::string(100000, ']') + "}");
    m_server.sendText(R"({"boom":1})");
    m_server.sendText(R"({"type":"notification","message":{"type":"shipping_status_update"}})");
    // Frames on one connection arrive in order, so once the last one has been received, all the
    // bad ones before it have been dealt with and the counts below are final.
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));

    EXPECT_EQ(received[0], Json::parse(R"({"status":"registered"})"));
    EXPECT_EQ(received[1]["message"]["type"], "shipping_status_update");
    EXPECT_EQ(countLines(m_log, "WebSocket message parse error: "), 5);
    EXPECT_TRUE(m_log.contains("WebSocket message parse error: [json.exception.parse_error.101]"));
    EXPECT_TRUE(m_log.contains("WebSocket message parse error: handler failed"));
    // None of the five errors may close the socket or cause a reconnect, so the server still knows
    // just one connection.
    EXPECT_TRUE(service->isConnected());
    EXPECT_EQ(m_server.connectionCount(), 1);
}

// A close reconnects at once (no delay), each new connection registers again,
// and the limit stops it; the setting, turned off meanwhile, is not looked at.
// A later connect starts the count again and the newer handler takes over.
TEST_F(WebSocketServiceTest, CloseReconnectsAtOnceUntilTheLimitAndConnectStartsAgain) {
    ASSERT_TRUE(m_server.listen());
    useEndpoint(m_server.url());
    m_server.setCloseAfterFirstFrame(true);
    // The 10 s delay is longer than the 5 s that waitUntil allows. If a close took the delayed
    // path, the limit would not be reached in time and the wait would fail.
    auto service = makeService(10s);
    std::vector<std::string> first;
    std::vector<std::string> second;

    service->connect([&](const Json& m) { first.push_back(m.dump()); }, registration());
    Settings::instance().setBool(SettingsKeys::enableWebSocketNotification, false);
    ASSERT_TRUE(
        waitUntil([&] { return m_log.contains("Max retry attempts reached. Stopping reconnection."); }));

    // The first connection plus five reconnects. The sixth close finds the count at 5 and stops,
    // which is why there are six closed lines but five reconnect lines.
    EXPECT_EQ(m_server.connectionCount(), 6);
    for (const auto& frames : m_server.frames()) {
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames[0], registration().dump());
    }
    EXPECT_EQ(countLines(m_log, "WebSocket closed"), 6);
    EXPECT_EQ(countLines(m_log, "Attempting immediate reconnect..."), 5);
    EXPECT_EQ(countLines(m_log, "Scheduling reconnect"), 0);
    EXPECT_EQ(service->retryCount(), 5);
    EXPECT_FALSE(service->isConnected());

    m_server.setCloseAfterFirstFrame(false);
    Settings::instance().setBool(SettingsKeys::enableWebSocketNotification, true);
    // A changed platform makes the new registration distinguishable, so the last check can tell
    // that the service did not send the one it kept from the first connect.
    Json renewed = registration();
    renewed["platform"] = "pos-2";
    service->connect([&](const Json& m) { second.push_back(m.dump()); }, renewed);
    // Read before the event loop runs again, so it is connect itself that resets the count from 5
    // to 0.
    EXPECT_EQ(service->retryCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return m_server.openConnections() == 1; }));
    m_server.sendText(R"({"n":1})");
    // Waits for both directions, since the message to the handler and the registration frame at
    // the server may arrive in either order.
    ASSERT_TRUE(waitUntil([&] { return second.size() == 1 && !m_server.frames().back().empty(); }));
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(m_server.frames().back()[0], renewed.dump());
}

TEST_F(WebSocketServiceTest, RefusedConnectionRetriesAfterTheDelayFiveTimes) {
    // Listening first and stopping afterwards yields a valid address with a port that the system
    // had just handed out.
    ASSERT_TRUE(m_server.listen());
    useEndpoint(m_server.url());
    m_server.stop(); // nothing listens there now
    auto service = makeService(60ms);

    QElapsedTimer elapsed;
    elapsed.start();
    service->connect([](const Json&) {}, registration());
    ASSERT_TRUE(
        waitUntil([&] { return m_log.contains("Max retry attempts reached. Stopping reconnection."); }));
    // Five waits of 60 ms make at least 300 ms. The clock starts before connect, so the bound
    // covers every delay.
    EXPECT_GE(elapsed.elapsed(), 5 * 60);

    EXPECT_EQ(countLines(m_log, "Connecting to WebSocket..."), 6);
    EXPECT_EQ(countLines(m_log, "WebSocket error: "), 6);
    EXPECT_EQ(countLines(m_log, "Scheduling reconnect in 60 ms..."), 5);
    // Long enough for five more delays; a sixth retry would show up as a seventh connecting line.
    QTest::qWait(300);
    EXPECT_EQ(countLines(m_log, "Connecting to WebSocket..."), 6);
}

// Verification stays on: a certificate from outside the trusted set fails the
// handshake before anything is sent, and the test CA is trusted only where a
// test names it.
TEST_F(WebSocketServiceTest, UntrustedCertificatesFailTheHandshake) {
    // Each case breaks one side only: either the server shows a certificate the client does not
    // trust, or the server is in order and the client lacks the test CA.
    struct Case {
        const char* name;
        bool untrustedServer;
        bool systemTrust;
    };
    for (const Case& c : {Case{"self-signed server", true, false}, Case{"system trust only", false, true}}) {
        SCOPED_TRACE(c.name);
        // Cleared for each round, or the lines of the first case would satisfy the waits of the
        // second.
        m_log.clear();
        FakePushServer server(TestTls::instance().serverConfiguration(c.untrustedServer));
        ASSERT_TRUE(server.listen());
        useEndpoint(server.url());
        auto service = c.systemTrust ? makeService(10s, 10s, std::nullopt) : makeService(10s);

        service->connect([](const Json&) {}, registration());
        ASSERT_TRUE(waitUntil([&] { return m_log.contains("Scheduling reconnect in 10 seconds..."); }));
        EXPECT_TRUE(m_log.contains("WebSocket error: "));
        EXPECT_FALSE(service->isConnected());
        QTest::qWait(50);
        // The server may have noted a connection whose handshake failed, so the check is that no
        // connection carried a frame, not that there was none.
        for (const auto& frames : server.frames())
            EXPECT_TRUE(frames.empty());
    }
}

// An address with plain ws or with a scheme that is not a WebSocket one is refused before a socket
// is opened, yet still counts as a failed attempt with a delayed retry.
TEST_F(WebSocketServiceTest, EndpointThatCannotCarryTheTokenSafelyIsNotOpened) {
    for (const std::string& url :
         {std::string(), std::string("ws://push.example.com/ws"), std::string("https://x/y")}) {
        SCOPED_TRACE(url);
        m_log.clear();
        useEndpoint(url);
        auto service = makeService(10s);
        service->connect([](const Json&) {}, registration());
        // Checked without any wait: the refusal and the scheduling both happen inside connect.
        EXPECT_EQ(countLines(m_log, "WebSocket connection exception: "), 1);
        EXPECT_TRUE(m_log.contains("Scheduling reconnect in 10 seconds..."));
        EXPECT_FALSE(service->isConnected());
    }
}

// Without a network the delayed path keeps waiting (each wait counted, past
// the limit); a reported loss cancels the pending wait; equal reports count
// once; the network's return reconnects at once whatever the count.
TEST_F(WebSocketServiceTest, WaitsForTheNetworkAndReconnectsWhenItReturns) {
    ASSERT_TRUE(m_server.listen());
    // Kept so that the server can come back on the same port later; the stored endpoint does not
    // change during the test.
    const quint16 port = m_server.port();
    useEndpoint(m_server.url());
    m_server.stop();
    m_monitor->set({ConnectivityKind::none});
    auto service = makeService(20ms);

    service->connect([](const Json&) {}, registration());
    // Six is past the limit of 5. The refused first attempt counts one and each skipped wait adds
    // one more, so at 6 there have been five skips, while only the first attempt opened a socket.
    ASSERT_TRUE(waitUntil([&] { return service->retryCount() >= 6; }));
    EXPECT_GE(countLines(m_log, "No internet - skipping scheduled reconnect"), 5);
    EXPECT_EQ(countLines(m_log, "Connecting to WebSocket..."), 1);
    EXPECT_FALSE(m_log.contains("Max retry attempts reached"));

    m_monitor->report({ConnectivityKind::none});
    m_monitor->report({ConnectivityKind::none});
    EXPECT_EQ(countLines(m_log, "No internet connection. Not attempting to reconnect."), 1);
    const int count = service->retryCount();
    // More than seven delays of 20 ms. An unchanged count shows that the reported loss really
    // cancelled the timer and did not just silence its log line.
    QTest::qWait(150);
    EXPECT_EQ(service->retryCount(), count);

    ASSERT_TRUE(m_server.listen(port));
    // The reconnect starts within this call, as the log line and the count are checked before the
    // event loop runs. It adds one to a count that is already past the limit.
    m_monitor->report({ConnectivityKind::ethernet});
    EXPECT_EQ(countLines(m_log, "Internet reconnected. Attempting WebSocket reconnect..."), 1);
    EXPECT_EQ(service->retryCount(), count + 1);
    ASSERT_TRUE(waitUntil([&] { return m_server.connectionCount() == 1 && !m_server.frames()[0].empty(); }));
    EXPECT_EQ(m_server.frames()[0][0], registration().dump());
    EXPECT_TRUE(service->isConnected());
}

TEST_F(WebSocketServiceTest, PendingReconnectBlocksAnotherAttempt) {
    // Relies on nothing listening on port 1 of the loopback address, so that the attempt fails and
    // leaves a retry pending.
    useEndpoint("wss://127.0.0.1:1/push");
    // The wait is longer than the test: the reconnect it schedules never
    // comes while the test looks.
    auto service = makeService(10s);
    service->connect([](const Json&) {}, registration());
    ASSERT_TRUE(waitUntil([&] { return m_log.contains("Scheduling reconnect in 10 seconds..."); }));
    ASSERT_EQ(service->retryCount(), 1);

    // Unlike in the test above, no loss was reported first, so the pending wait is still there.
    // The return is logged, but the wait blocks the attempt and neither the count nor the
    // connecting lines grow.
    m_monitor->report({ConnectivityKind::ethernet});
    EXPECT_TRUE(m_log.contains("Internet reconnected. Attempting WebSocket reconnect..."));
    EXPECT_FALSE(m_log.contains("Attempting immediate reconnect..."));
    EXPECT_EQ(service->retryCount(), 1);
    EXPECT_EQ(countLines(m_log, "Connecting to WebSocket..."), 1);
}

} // namespace
