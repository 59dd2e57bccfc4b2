#include "api/lan/local_server.h"
#include "api/lan/notification_helper.h"
#include "fake_desktop_notifications.h"
#include "fake_speech.h"
#include "helpers/json.h"
#include "helpers/timers.h"
#include "pos_test.h"

#include <QCoro/QCoroAbstractSocket>
#include <QFile>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

// One raw exchange on its own connection: the bytes go out as given (the
// body, when held, only after the answer has come or the limit passed) and
// everything the server sends until it closes comes back.
QCoro::Task<void> exchangeInto(quint16 port, std::string request, std::string* answer, bool* done) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (co_await qCoro(socket).waitForConnected(5000)) {
        socket.write(request.data(), static_cast<qint64>(request.size()));
        while (socket.state() == QAbstractSocket::ConnectedState) {
            if (!co_await qCoro(socket).waitForReadyRead(15000))
                break;
            *answer += socket.readAll().toStdString();
        }
        *answer += socket.readAll().toStdString();
    }
    *done = true;
}

std::string post(const std::string& body, const std::string& extraHeaders = {}) {
    return "POST /receive HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + extraHeaders +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

int statusOf(const std::string& answer) {
    if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12)
        return 0;
    return std::stoi(answer.substr(9, 3));
}

std::string bodyOf(const std::string& answer) {
    const auto at = answer.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : answer.substr(at + 4);
}

} // namespace

class LocalServerTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        m_helper = std::make_unique<NotificationHelper>(m_toasts);
        runTask(m_helper->init([this](const std::string& title, const std::string& message) {
            // The toast is shown before the root hears of it, and nothing is
            // spoken before that.
            m_arrivals.push_back({title, message, m_toasts.toasts().size(), m_speech.spoken().size()});
        }));
    }
    void TearDown() override {
        m_server.reset();
        m_helper.reset();
        PosTest::TearDown();
    }

    void writeKey(const std::string& key) {
        QFile file(QString::fromStdString(supportDir() + "/installation.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(Json{{"notification_key", key}}.dump()));
    }

    void startServer(NetworkHelper::InterfaceList interfaces = {}) {
        LocalServer::Options options;
        options.address = QHostAddress(QHostAddress::LocalHost);
        options.port = 0;
        options.interfaces = std::move(interfaces);
        m_server = std::make_unique<LocalServer>(*m_helper, options);
        runTask(m_server->start());
    }

    std::string send(const std::string& request) {
        std::string answer;
        bool done = false;
        exchangeInto(static_cast<quint16>(m_server->port()), request, &answer, &done);
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
        return answer;
    }

    struct Arrival {
        std::string title;
        std::string message;
        size_t toastsBefore;
        size_t spokenBefore;
    };

    FakeDesktopNotifications m_toasts;
    FakeSpeech m_speech;
    std::unique_ptr<NotificationHelper> m_helper;
    std::unique_ptr<LocalServer> m_server;
    std::vector<Arrival> m_arrivals;
};

struct RequestCase {
    const char* name;
    std::string request;
    std::string key; // the installation's, "" for none
    int status;
    // What is shown and spoken, when anything is.
    std::optional<std::pair<std::string, std::string>> shown;
};

class LocalServerRequests : public LocalServerTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(LocalServerRequests, AnswersAndShowsAsExpected) {
    const RequestCase& c = GetParam();
    if (!c.key.empty())
        writeKey(c.key);
    startServer();
    LogCapture log;
    const std::string answer = send(c.request);
    EXPECT_EQ(statusOf(answer), c.status) << answer;
    if (!c.shown) {
        EXPECT_TRUE(m_toasts.toasts().empty());
        EXPECT_TRUE(m_arrivals.empty());
        EXPECT_TRUE(m_speech.spoken().empty());
        return;
    }
    const auto& [title, message] = *c.shown;
    EXPECT_EQ(bodyOf(answer), "✅ Notification shown");
    ASSERT_EQ(m_toasts.toasts().size(), 1u);
    EXPECT_EQ(m_toasts.toasts()[0], (FakeDesktopNotifications::Toast{0, title, message, std::nullopt}));
    ASSERT_EQ(m_arrivals.size(), 1u);
    EXPECT_EQ(m_arrivals[0].title, title);
    EXPECT_EQ(m_arrivals[0].message, message);
    EXPECT_EQ(m_arrivals[0].toastsBefore, 1u);
    EXPECT_EQ(m_arrivals[0].spokenBefore, 0u);
    ASSERT_EQ(m_speech.spoken().size(), 1u);
    EXPECT_EQ(m_speech.spoken()[0], (FakeSpeech::Utterance{message, SpeechOptions{"en-US", 1.0, 0.5, 1.0}}));
    EXPECT_FALSE(log.contains("secret-key")) << "the key is never written out";
}

const std::pair<std::string, std::string> kDefaults{"New Message", "You received a message"};

INSTANTIATE_TEST_SUITE_P(
    Table, LocalServerRequests,
    ::testing::Values(
        RequestCase{"EmptyObject", post("{}"), "", 200, kDefaults},
        RequestCase{"BothMembers", post(R"({"title":"Table 4","message":"Order ready","extra":1})"), "", 200,
                    std::pair<std::string, std::string>{"Table 4", "Order ready"}},
        RequestCase{"NullMembers", post(R"({"title":null,"message":null})"), "", 200, kDefaults},
        RequestCase{"Get", "GET /receive HTTP/1.1\r\nHost: x\r\n\r\n", "", 404, std::nullopt},
        RequestCase{"AnotherPath", "POST /send HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}", "", 404,
                    std::nullopt},
        RequestCase{"PlainText", post("hello kitchen"), "", 500, std::nullopt},
        RequestCase{"List", post(R"([{"title":"a"}])"), "", 500, std::nullopt},
        RequestCase{"NumberTitle", post(R"({"title":5,"message":"m"})"), "", 500, std::nullopt},
        RequestCase{"TooDeep", post(std::string(600, '[') + std::string(600, ']')), "", 500, std::nullopt},
        RequestCase{"NotHttp", "hello\r\n\r\n", "", 400, std::nullopt},
        RequestCase{"Chunked",
                    "POST /receive HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", "",
                    501, std::nullopt},
        // Only the head goes out: the refusal comes before the body is sent.
        RequestCase{"Oversized", "POST /receive HTTP/1.1\r\nContent-Length: 65537\r\n\r\n{\"title\":", "",
                    413, std::nullopt},
        RequestCase{"AtTheSizeLimit",
                    post(R"({"title":"t","message":")" + std::string(65536 - 26, 'm') + "\"}"), "", 200,
                    std::pair<std::string, std::string>{"t", std::string(65536 - 26, 'm')}},
        RequestCase{"KeyMissing", post("{}"), "secret-key", 403, std::nullopt},
        RequestCase{"KeyWrong", post("{}", "X-Notification-Key: secret-kez\r\n"), "secret-key", 403,
                    std::nullopt},
        RequestCase{"KeyPrefix", post("{}", "X-Notification-Key: secret\r\n"), "secret-key", 403,
                    std::nullopt},
        RequestCase{"KeyRight", post("{}", "x-notification-key: secret-key\r\n"), "secret-key", 200,
                    kDefaults},
        RequestCase{"KeyCheckedBeforeSize", "POST /receive HTTP/1.1\r\nContent-Length: 900000\r\n\r\n",
                    "secret-key", 403, std::nullopt}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST_F(LocalServerTest, AnOversizedBodySentWholeStillGetsItsAnswer) {
    startServer();
    const std::string answer = send(post(std::string(300 * 1024, ' ')));
    EXPECT_EQ(statusOf(answer), 413) << answer.substr(0, 100);
    EXPECT_TRUE(m_toasts.toasts().empty());
}

TEST_F(LocalServerTest, TwoNotificationsRunSideBySideAndEachAnswerWaitsForItsSpeechToStart) {
    startServer();
    m_speech.hold(true);
    std::string first, second;
    bool firstDone = false, secondDone = false;
    const auto port = static_cast<quint16>(m_server->port());
    exchangeInto(port, post(R"({"title":"A","message":"one"})"), &first, &firstDone);
    exchangeInto(port, post(R"({"title":"B","message":"two"})"), &second, &secondDone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_speech.waiting() == 2; }, 10000));
    EXPECT_EQ(m_toasts.toasts().size(), 2u);
    EXPECT_EQ(m_arrivals.size(), 2u);
    QTest::qWait(50);
    EXPECT_TRUE(first.empty() && second.empty()) << "no answer before the speech starts";

    m_speech.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstDone && secondDone; }, 10000));
    EXPECT_EQ(statusOf(first), 200);
    EXPECT_EQ(statusOf(second), 200);
    EXPECT_EQ(m_speech.spoken().size(), 2u);
}

TEST_F(LocalServerTest, WithoutASpeechEngineTheNotificationIsStillShownAndAnswered) {
    startServer();
    m_speech.failWith("No speech engine is available");
    LogCapture log;
    EXPECT_EQ(statusOf(send(post(R"({"message":"Order ready"})"))), 200);
    EXPECT_EQ(m_toasts.toasts().size(), 1u);
    EXPECT_EQ(m_arrivals.size(), 1u);
    EXPECT_TRUE(log.contains("No speech engine is available")) << log.all();
}

TEST_F(LocalServerTest, WithoutANotificationServiceTheToastIsAConsoleLine) {
    DesktopNotifications noBus(QDBusConnection(QStringLiteral("pos-tests-no-bus")));
    NotificationHelper helper(noBus);
    std::vector<std::string> arrived;
    runTask(helper.init([&](const std::string& title, const std::string&) { arrived.push_back(title); }));
    LocalServer::Options options;
    options.address = QHostAddress(QHostAddress::LocalHost);
    options.port = 0;
    m_server = std::make_unique<LocalServer>(helper, options);
    runTask(m_server->start());
    LogCapture log;
    EXPECT_EQ(statusOf(send(post(R"({"title":"Table 2","message":"Soup"})"))), 200);
    EXPECT_TRUE(log.contains("🔔 Table 2: Soup")) << log.all();
    EXPECT_EQ(arrived, std::vector<std::string>{"Table 2"});
    m_server.reset();
}

TEST_F(LocalServerTest, AStalledRequestIsDroppedWithoutAnAnswer) {
    const int saved = Timers::durations().lanRequestMs;
    Timers::durations().lanRequestMs = 300;
    startServer();
    LogCapture log;
    const std::string answer = send("POST /receive HTTP/1.1\r\nContent-Length: 40\r\n\r\n{\"title\":");
    Timers::durations().lanRequestMs = saved;
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(log.contains("dropped: incomplete after")) << log.all();
    EXPECT_TRUE(m_toasts.toasts().empty());
}

TEST_F(LocalServerTest, StartLinesNameTheFirstUsableAddressAndWarnWhileNoKeyIsSet) {
    LogCapture log;
    startServer([] { return std::vector<std::vector<QHostAddress>>{}; });
    const std::string port = std::to_string(m_server->port());
    EXPECT_TRUE(log.contains("✅ Server running on http://localhost:" + port)) << log.all();
    EXPECT_TRUE(log.contains("⚠️ LAN notifications are open to every machine on the network"))
        << log.all();

    log.clear();
    writeKey("secret-key");
    startServer([] {
        return std::vector<std::vector<QHostAddress>>{
            {QHostAddress("127.0.0.1"), QHostAddress("fe80::1")},
            {QHostAddress("169.254.3.4"), QHostAddress("192.168.1.20"), QHostAddress("10.0.0.2")}};
    });
    EXPECT_TRUE(log.contains("✅ Server running on http://192.168.1.20:" + std::to_string(m_server->port())))
        << log.all();
    EXPECT_FALSE(log.contains("open to every machine")) << log.all();
}

TEST_F(LocalServerTest, ABusyPortFailsTheStart) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    LocalServer::Options options;
    options.address = QHostAddress(QHostAddress::LocalHost);
    options.port = holder.serverPort();
    LocalServer second(*m_helper, options);
    EXPECT_THROW(runTask(second.start()), std::runtime_error);
}
