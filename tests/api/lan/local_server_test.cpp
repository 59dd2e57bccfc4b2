#include "api/lan/local_server.h"
#include "api/lan/notification_helper.h"
#include "api/lan/notification_sender.h"
#include "controller/sell_controller.h"
#include "cpu_time.h"
#include "database/sqlite/sell_sqlite.h"
#include "escpos_decoder.h"
#include "fake_back_office_fixture.h"
#include "fake_desktop_notifications.h"
#include "fake_receipt_printer.h"
#include "fake_speech.h"
#include "fake_timers.h"
#include "helpers/json.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/timers.h"
#include "pos_test.h"
#include "process_memory.h"
#include "recording_shell_events.h"
#include "sale_fixture.h"
#include "sanitizer_build.h"
#include "screens/kitchen_display/arrival_popup.h"
#include "shell/route_names.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCoro/QCoroAbstractSocket>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <thread>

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

// Sends a whole request from `from` (a loopback address) on a blocking
// socket of this thread, and closes at once; or, given `answer`, reads what
// comes back until the server closes (at most 5 s) without running the event
// loop, so only the server's own thread can answer.
void sendFrom(quint16 port, const char* from, const std::string& request, std::string* answer = nullptr) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    const timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &source.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    const bool connected = ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0 &&
                           ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    EXPECT_TRUE(connected) << "from " << from << ": " << std::strerror(errno);
    if (connected) {
        EXPECT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(request.size()));
        char piece[4096];
        ssize_t n = 0;
        while (answer && (n = ::recv(fd, piece, sizeof piece, 0)) > 0)
            answer->append(piece, static_cast<size_t>(n));
    }
    ::close(fd);
}

// Whether nothing listens on the port any more.
bool portRefuses(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    const bool refused =
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno == ECONNREFUSED;
    ::close(fd);
    return refused;
}

void writeNotificationKey(const std::string& folder, const std::string& key) {
    QFile file(QString::fromStdString(folder + "/installation.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(Json{{"notification_key", key}}.dump()));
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

// A monotonic time for the server that stands still until the test moves it.
class ManualTime {
public:
    LanServerWorker::TimeSource source() const {
        return [moved = m_moved, base = m_base] { return base + std::chrono::milliseconds(moved->load()); };
    }
    void advance(int ms) { *m_moved += ms; }

private:
    std::shared_ptr<std::atomic<long long>> m_moved = std::make_shared<std::atomic<long long>>(0);
    LanServerWorker::SteadyClock::time_point m_base = LanServerWorker::SteadyClock::now();
};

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

    void writeKey(const std::string& key) { writeNotificationKey(supportDir(), key); }

    void startServer(NetworkHelper::InterfaceList interfaces = {}) {
        LocalServer::Options options;
        options.address = QHostAddress(QHostAddress::LocalHost);
        options.port = 0;
        options.interfaces = std::move(interfaces);
        if (m_time)
            options.now = m_time->source();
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
    // The server's time, when the test moves it by hand.
    std::optional<ManualTime> m_time;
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

TEST_F(LocalServerTest, AHelperGoneWhileItsToastIsHandedOverCallsNoArrival) {
    FakeDesktopNotifications slow;
    slow.hold(true);
    auto helper = std::make_unique<NotificationHelper>(slow);
    int arrived = 0;
    runTask(helper->init([&](const std::string&, const std::string&) { ++arrived; }));
    QCoro::Task<void> showing = helper->showNotification("Soup", "Table 2");
    ASSERT_EQ(slow.toasts().size(), 1u);
    // The window that owned the helper closes while the toast is on its way.
    helper.reset();
    slow.release();
    QCoreApplication::processEvents();
    EXPECT_TRUE(showing.isReady());
    EXPECT_EQ(arrived, 0);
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

// Connections that have not sent their whole head soon are closed at the
// short limit; one whose headers are in is given the request limit for its
// body. The limits pass on the server's own time, moved by the test.
TEST_F(LocalServerTest, AConnectionWithoutItsHeadersSoonIsClosedAStartedBodyIsGivenItsTime) {
    m_time.emplace();
    startServer();
    struct Case {
        const char* name;
        std::string sent;
        bool closedSoon;
        std::string answer;
        bool done = false;
    };
    std::vector<Case> cases = {
        {"nothing", "", true, {}},
        {"the request line", "POST /receive HTTP/1.1\r\n", true, {}},
        {"half the headers", "POST /receive HTTP/1.1\r\nContent-Type: appl", true, {}},
        {"the head and part of the body",
         "POST /receive HTTP/1.1\r\nContent-Length: 40\r\n\r\n{\"ti",
         false,
         {}},
    };
    for (Case& c : cases)
        exchangeInto(static_cast<quint16>(m_server->port()), c.sent, &c.answer, &c.done);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return m_server->openConnections() == static_cast<int>(cases.size()); }, 5000));
    const auto allClosedSoon = [&] {
        for (const Case& c : cases)
            if (c.closedSoon && !c.done)
                return false;
        return true;
    };
    m_time->advance(Timers::durations().lanRequestLineMs);
    ASSERT_TRUE(QTest::qWaitFor(allClosedSoon, 5000)) << "closed at the short limit";
    m_time->advance(Timers::durations().lanRequestMs - Timers::durations().lanRequestLineMs - 1);
    QTest::qWait(2 * Timers::durations().lanSweepMs);
    EXPECT_FALSE(cases.back().done) << "a started body is not held to the short limit";
    m_time->advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cases.back().done; }, 5000)) << "but to the request limit";
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, "") << c.name;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return m_server->openConnections() == 0 && !m_server->sweeping(); }, 2000));
}

// The limits are kept in the server's own time: while it stands still
// nothing is closed however long the test waits, and once it has passed a
// limit the sweep closes what that limit holds, and only that.
TEST_F(LocalServerTest, TheLimitsRunOnTheServersOwnTime) {
    m_time.emplace();
    startServer();
    const auto port = static_cast<quint16>(m_server->port());
    std::string silentAnswer, bodyAnswer;
    bool silentDone = false, bodyDone = false;
    exchangeInto(port, "", &silentAnswer, &silentDone);
    exchangeInto(port, "POST /receive HTTP/1.1\r\nContent-Length: 40\r\n\r\n{\"ti", &bodyAnswer, &bodyDone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server->openConnections() == 2; }, 5000));
    QTest::qWait(3 * Timers::durations().lanSweepMs);
    EXPECT_FALSE(silentDone || bodyDone) << "nothing is closed while the server's time stands still";

    m_time->advance(Timers::durations().lanRequestLineMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return silentDone; }, 5000)) << "closed at the head limit";
    QTest::qWait(2 * Timers::durations().lanSweepMs);
    EXPECT_FALSE(bodyDone) << "a started body has the request limit";
    EXPECT_EQ(m_server->openConnections(), 1);

    LogCapture log;
    m_time->advance(Timers::durations().lanRequestMs - Timers::durations().lanRequestLineMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bodyDone; }, 5000)) << "dropped at the request limit";
    EXPECT_EQ(silentAnswer + bodyAnswer, "");
    EXPECT_TRUE(log.contains("dropped: incomplete after 10 s")) << log.all();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return m_server->openConnections() == 0 && !m_server->sweeping(); }, 2000));
}

// Connections from one address beyond its places: a silent one past its
// moment to speak gives way first, then an unfinished request, and a
// newcomer only after those, oldest first.
TEST_F(LocalServerTest, WhichConnectionGivesWayForANewOne) {
    m_time.emplace();
    startServer();
    m_speech.hold(true);
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    const auto open = [&](const std::string& sent) {
        const int before = m_server->openConnections();
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_server->port()));
        EXPECT_TRUE(socket->waitForConnected(5000));
        if (!sent.empty())
            socket->write(sent.data(), static_cast<qint64>(sent.size()));
        sockets.push_back(std::move(socket));
        // Accepted (and read) before the next one comes; when it takes
        // another's place the count stays, so the wait runs out.
        (void)QTest::qWaitFor([&] { return m_server->openConnections() != before; }, 300);
        QTest::qWait(50);
    };
    const auto connected = [&] {
        std::vector<bool> states;
        for (const auto& socket : sockets)
            states.push_back(socket->state() == QAbstractSocket::ConnectedState);
        return states;
    };
    open(post(R"({"title":"A","message":"being handled"})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_speech.waiting() == 1; }, 5000));
    open("");
    m_time->advance(Timers::durations().lanSettleMs + 100);
    open("");
    open("POST /receive HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    ASSERT_EQ(m_server->openConnections(), LanServerWorker::maxConnectionsPerPeer);

    const std::vector<std::vector<bool>> expected{
        {true, false, true, true, true},               // the silent one past its moment
        {true, false, true, false, true, true},        // then the unfinished request
        {true, false, false, false, true, true, true}, // then the oldest newcomer
    };
    for (const auto& states : expected) {
        open("");
        (void)QTest::qWaitFor([&] { return connected() == states; }, 3000);
        EXPECT_EQ(connected(), states);
        EXPECT_EQ(m_server->openConnections(), LanServerWorker::maxConnectionsPerPeer);
    }
    m_speech.release();
}

// At the cap, with every place held by a newcomer that has said nothing
// yet, one from an address whose connections lately left without a word
// gives way before a terminal's, however long the terminal has held its
// place: a flood of silent connections from many addresses cannot push out
// a waiter that connected and has yet to send its call.
TEST_F(LocalServerTest, SilentAddressesGiveWayBeforeATerminalYetToSpeak) {
    m_time.emplace();
    startServer();
    const auto port = static_cast<quint16>(m_server->port());
    constexpr int addresses = 40;
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    const auto connectFrom = [&](const QString& address) {
        auto socket = std::make_unique<QTcpSocket>();
        EXPECT_TRUE(socket->bind(QHostAddress(address)));
        socket->connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(socket->waitForConnected(5000));
        return socket;
    };
    const auto round = [&] {
        for (int i = 0; i < addresses; ++i)
            silent.push_back(connectFrom("127.0.0." + QString::number(2 + i)));
    };
    round();
    auto terminal = connectFrom("127.0.0.1");
    round();
    const auto closed = [&] {
        return std::count_if(silent.begin(), silent.end(),
                             [](const auto& s) { return s->state() != QAbstractSocket::ConnectedState; }) +
               (terminal->state() != QAbstractSocket::ConnectedState ? 1 : 0);
    };
    const long expectedClosed = 2 * addresses + 1 - LanServerWorker::maxConnections;
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed() >= expectedClosed; }, 10000)) << closed();
    QTest::qWait(100);
    ASSERT_EQ(terminal->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(closed(), expectedClosed);

    const std::string request = post(R"({"title":"Table 4","message":"Ready"})");
    terminal->write(request.data(), static_cast<qint64>(request.size()));
    std::string answer;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            answer += terminal->readAll().toStdString();
            return statusOf(answer) != 0 || terminal->state() != QAbstractSocket::ConnectedState;
        },
        5000));
    answer += terminal->readAll().toStdString();
    EXPECT_EQ(statusOf(answer), 200) << answer;
}

// When every place of an address holds a request being handled, a new
// connection from it is closed at once, its request unread; the others are
// still answered.
TEST_F(LocalServerTest, WithNothingToGiveWayANewConnectionIsClosedUnread) {
    startServer();
    m_speech.hold(true);
    const auto port = static_cast<quint16>(m_server->port());
    std::vector<std::string> answers(LanServerWorker::maxConnectionsPerPeer + 1);
    bool done[LanServerWorker::maxConnectionsPerPeer + 1] = {};
    for (int i = 0; i < LanServerWorker::maxConnectionsPerPeer; ++i)
        exchangeInto(port, post(R"({"title":"T","message":"m"})"), &answers[i], &done[i]);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return m_speech.waiting() == LanServerWorker::maxConnectionsPerPeer; }, 5000));
    LogCapture log;
    const int last = LanServerWorker::maxConnectionsPerPeer;
    exchangeInto(port, post(R"({"title":"Late","message":"m"})"), &answers[last], &done[last]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done[last]; }, 5000));
    EXPECT_EQ(answers[last], "");
    EXPECT_TRUE(log.contains("refused: too many requests under way")) << log.all();

    m_speech.release();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return std::all_of(done, done + last, [](bool d) { return d; }); }, 10000));
    for (int i = 0; i < last; ++i)
        EXPECT_EQ(statusOf(answers[i]), 200);
    EXPECT_EQ(m_toasts.toasts().size(), static_cast<size_t>(last));
}

// Requests handed on and not yet answered are bounded, from one address and
// in all, whether their senders wait for the answer or closed at once: a
// kitchen terminal's run of calls goes through while the first is still
// being spoken, and beyond the bounds a whole request is answered 503 on the
// server's own thread (this one is blocked meanwhile) and never shown, the
// key checked first. A handling that never ends frees its place at the
// limit, its waiting sender told it failed; its late answer goes nowhere.
TEST_F(LocalServerTest, WholeRequestsBeyondTheBoundsAreRefusedOnTheServersThread) {
    writeKey("secret-key");
    m_time.emplace();
    startServer();
    m_speech.hold(true);
    const auto port = static_cast<quint16>(m_server->port());
    const std::string call = post(R"({"title":"T","message":"m"})", "X-Notification-Key: secret-key\r\n");
    constexpr int perPeer = LanServerWorker::maxHandedOnPerPeer, inAll = LanServerWorker::maxHandedOn;
    // Handed on, being spoken, and the closed connections forgotten.
    const auto handedOnSettle = [&](int count, int open) {
        return QTest::qWaitFor(
            [&] {
                return m_server->handedOn() == count && m_speech.waiting() == count &&
                       m_server->openConnections() == open;
            },
            5000);
    };

    // The run: the first waits for its answer, the others close at once.
    std::string first;
    bool firstDone = false;
    exchangeInto(port, call, &first, &firstDone);
    ASSERT_TRUE(handedOnSettle(1, 1));
    for (int i = 1; i < perPeer; ++i) {
        sendFrom(port, "127.0.0.1", call);
        ASSERT_TRUE(handedOnSettle(i + 1, 1)) << i;
    }
    EXPECT_EQ(m_speech.waiting(), perPeer);
    EXPECT_EQ(m_toasts.toasts().size(), static_cast<size_t>(perPeer)) << "the whole run was shown";

    const auto refusal = [&](const char* from, const std::string& request) {
        std::string answer;
        sendFrom(port, from, request, &answer);
        return answer;
    };
    const std::string overPeer = refusal("127.0.0.1", call);
    EXPECT_EQ(statusOf(overPeer), 503) << overPeer;
    EXPECT_NE(
        overPeer.find("\r\nRetry-After: " + std::to_string(LanServerWorker::retryAfterSeconds) + "\r\n"),
        std::string::npos)
        << overPeer;

    // Other addresses take the places left, one each.
    for (int i = perPeer; i < inAll; ++i) {
        sendFrom(port, ("127.0.0." + std::to_string(10 + i)).c_str(), call);
        ASSERT_TRUE(handedOnSettle(i + 1, 1)) << i;
    }
    EXPECT_EQ(statusOf(refusal("127.0.0.200", call)), 503) << "the bound in all";
    EXPECT_EQ(statusOf(refusal("127.0.0.201", post("{}"))), 403) << "the key is checked first";
    QTest::qWait(50);
    EXPECT_EQ(m_toasts.toasts().size(), static_cast<size_t>(inAll)) << "no refused request was shown";
    EXPECT_EQ(m_speech.waiting(), inAll);

    // At the limit every place is freed, and a new call is taken again.
    m_time->advance(Timers::durations().lanHandlingMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server->handedOn() == 0 && firstDone; }, 5000));
    EXPECT_EQ(statusOf(first), 500) << first;
    std::string later;
    bool laterDone = false;
    exchangeInto(port, call, &later, &laterDone);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return m_server->handedOn() == 1 && m_speech.waiting() == inAll + 1; }, 5000));

    // Every handling now ends: only the new call's answer is written.
    m_speech.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return laterDone; }, 5000));
    EXPECT_EQ(statusOf(later), 200) << later;
    EXPECT_EQ(later.find("HTTP/1.1", 1), std::string::npos) << later;
    EXPECT_EQ(first.find("HTTP/1.1", 1), std::string::npos) << first;
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_server->handedOn() == 0 && !m_server->sweeping(); }, 5000));
}

// Stopping, as the window closes: what was handed on but waits for the
// window's thread is dropped unshown, and the port takes nothing more.
TEST_F(LocalServerTest, StoppingDropsTheHandOffsStillQueuedAndClosesThePort) {
    startServer();
    const auto port = static_cast<quint16>(m_server->port());
    for (int i = 0; i < 3; ++i)
        sendFrom(port, "127.0.0.1", post(R"({"title":"T","message":"m"})"));
    // This thread runs no events meanwhile, so the hand-offs wait in its queue.
    QElapsedTimer clock;
    clock.start();
    while (m_server->handedOn() < 3 && clock.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(m_server->handedOn(), 3);
    ASSERT_TRUE(m_toasts.toasts().empty());

    m_server->stop();
    EXPECT_EQ(m_server->handedOn(), 0);
    EXPECT_EQ(m_server->openConnections(), 0);
    EXPECT_TRUE(portRefuses(port));
    QTest::qWait(100);
    EXPECT_TRUE(m_toasts.toasts().empty());
    EXPECT_TRUE(m_arrivals.empty());
    EXPECT_TRUE(m_speech.spoken().empty());
    m_server->stop(); // a second stop (the destructor's) does nothing
}

// Calls the window had not begun when the server gave them up (their
// senders told 500) are never shown: while the window's thread is busy, the
// bound fills, runs out of time and fills again with new calls, and only
// the new ones are shown once the window gets to them.
TEST_F(LocalServerTest, ACallGivenUpBeforeTheWindowBeganItIsNeverShown) {
    m_time.emplace();
    startServer();
    const auto port = static_cast<quint16>(m_server->port());
    constexpr int inAll = LanServerWorker::maxHandedOn;
    // This thread runs no events meanwhile, so the hand-offs wait in its queue.
    const auto handedOnReaches = [&](int count) {
        QElapsedTimer clock;
        clock.start();
        while (m_server->handedOn() != count && clock.elapsed() < 5000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return m_server->handedOn() == count;
    };
    const auto sendRun = [&](const char* title) {
        for (int i = 0; i < inAll; ++i)
            sendFrom(port, ("127.0.0." + std::to_string(10 + i)).c_str(),
                     post(std::string(R"({"title":")") + title + R"(","message":"m"})"));
    };
    sendRun("early");
    ASSERT_TRUE(handedOnReaches(inAll));
    m_time->advance(Timers::durations().lanHandlingMs);
    ASSERT_TRUE(handedOnReaches(0)) << "given up at the limit";
    sendRun("late");
    ASSERT_TRUE(handedOnReaches(inAll));
    ASSERT_TRUE(m_toasts.toasts().empty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server->handedOn() == 0; }, 10000));
    QTest::qWait(100);
    EXPECT_EQ(m_toasts.toasts().size(), static_cast<size_t>(inAll));
    for (const auto& toast : m_toasts.toasts())
        EXPECT_EQ(toast.title, "late");
    EXPECT_EQ(m_speech.spoken().size(), static_cast<size_t>(inAll));
}

// A call still being handled when the server stopped ends unanswered; it
// never answers a call of the server started again, which is answered only
// once its own handling is done.
TEST_F(LocalServerTest, AnAnswerFromBeforeARestartNeverAnswersACallOfTheNewServer) {
    startServer();
    m_toasts.hold(true);
    std::string before;
    bool beforeDone = false;
    exchangeInto(static_cast<quint16>(m_server->port()), post(R"({"title":"A","message":"one"})"), &before,
                 &beforeDone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_toasts.toasts().size() == 1; }, 5000));
    m_server->stop();
    runTask(m_server->start());
    m_toasts.hold(false);
    m_speech.hold(true);
    std::string after;
    bool afterDone = false;
    exchangeInto(static_cast<quint16>(m_server->port()), post(R"({"title":"B","message":"two"})"), &after,
                 &afterDone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_speech.waiting() == 1; }, 5000));
    m_speech.hold(false);

    // The call from before the restart goes on: shown, spoken, then its answer.
    m_toasts.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_speech.spoken().size() == 1; }, 5000));
    QTest::qWait(100);
    EXPECT_TRUE(after.empty()) << "answered before its own speech started: " << after;
    EXPECT_EQ(m_speech.waiting(), 1);

    m_speech.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterDone; }, 5000));
    EXPECT_EQ(statusOf(after), 200) << after;
    EXPECT_EQ(after.find("HTTP/1.1", 1), std::string::npos) << after;
}

namespace {

// Many idle connections to one port from a child process (so only the
// server's side of them counts against this process's limit). The child
// reopens each connection the server closes, a few per round, and stops
// when told, after `limit` or after a bounded number of attempts.
class LoopbackFlood {
public:
    static constexpr int maxConnections = 512;
    static constexpr int maxAttempts = 20000;

    LoopbackFlood(quint16 port, int connections, std::chrono::seconds limit) {
        int stop[2], started[2];
        if (::pipe(stop) != 0 || ::pipe(started) != 0)
            throw std::runtime_error("pipe failed");
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(stop[1]);
            ::close(started[0]);
            run(port, std::min(connections, maxConnections), stop[0], started[1],
                static_cast<int>(limit.count()));
        }
        ::close(stop[0]);
        ::close(started[1]);
        m_stop = stop[1];
        m_started = started[0];
        ::fcntl(m_started, F_SETFL, O_NONBLOCK);
    }
    ~LoopbackFlood() { stop(); }

    // True once the child has asked for all its connections once.
    bool started() const {
        char byte = 0;
        return ::read(m_started, &byte, 1) == 1;
    }

    void stop() {
        if (m_pid <= 0)
            return;
        ::close(m_stop);
        ::close(m_started);
        for (int i = 0; i < 500 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; ++i)
            ::usleep(10000);
        if (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

private:
    // Runs in the forked child: system calls only, no allocation.
    [[noreturn]] static void run(quint16 port, int count, int stopFd, int startedFd, int seconds) {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        // Leave the parent's sockets to the parent.
        const int low = std::min(stopFd, startedFd), high = std::max(stopFd, startedFd);
        ::close_range(3, static_cast<unsigned>(low - 1), 0);
        ::close_range(static_cast<unsigned>(low + 1), static_cast<unsigned>(high - 1), 0);
        ::close_range(static_cast<unsigned>(high + 1), ~0u, 0);

        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        int fds[maxConnections];
        int slotOf[maxConnections + 1];
        pollfd polled[maxConnections + 1];
        for (int& fd : fds)
            fd = -1;
        timespec start{}, now{};
        ::clock_gettime(CLOCK_MONOTONIC, &start);
        int attempts = 0;
        bool announced = false;
        for (;;) {
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            if (now.tv_sec - start.tv_sec >= seconds || attempts >= maxAttempts)
                break;
            int opened = 0;
            for (int i = 0; i < count && opened < (announced ? 16 : count); ++i) {
                if (fds[i] >= 0)
                    continue;
                fds[i] = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
                if (fds[i] >= 0)
                    ::connect(fds[i], reinterpret_cast<sockaddr*>(&address), sizeof address);
                ++attempts;
                ++opened;
            }
            if (!announced) {
                announced = true;
                (void)!::write(startedFd, "s", 1);
            }
            int n = 0;
            polled[n++] = pollfd{stopFd, POLLIN, 0};
            for (int i = 0; i < count; ++i)
                if (fds[i] >= 0) {
                    slotOf[n] = i;
                    polled[n++] = pollfd{fds[i], POLLIN, 0};
                }
            ::poll(polled, static_cast<nfds_t>(n), 10);
            if (polled[0].revents != 0)
                break;
            for (int k = 1; k < n; ++k) {
                if (polled[k].revents == 0)
                    continue;
                char byte;
                if (::read(polled[k].fd, &byte, 1) <= 0) {
                    ::close(polled[k].fd);
                    fds[slotOf[k]] = -1;
                }
            }
        }
        ::_exit(0);
    }

    pid_t m_pid = -1;
    int m_stop = -1;
    int m_started = -1;
};

int openFiles() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// A listener on 127.0.0.1 that accepts each connection at once and closes
// it, on a thread of its own: what a flooding sender makes against it is as
// much as this machine lets it make just now.
class PlainListener {
public:
    PlainListener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
            ::listen(m_fd, 1024) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            throw std::runtime_error("plain listener failed");
        m_port = ntohs(at.sin_port);
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd polled{m_fd, POLLIN, 0};
                if (::poll(&polled, 1, 10) <= 0)
                    continue;
                for (int taken; (taken = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
                    ::close(taken);
            }
        });
    }
    ~PlainListener() {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    PlainListener(const PlainListener&) = delete;
    PlainListener& operator=(const PlainListener&) = delete;

    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// How long a sender is timed against the plain listener.
constexpr int plainSeconds = 2;

} // namespace

namespace {

// A noisy network: machines at many addresses (127.0.0.2 and up), each
// holding a few connections that send a request line at once and then a
// byte of headers now and then, never finishing. A connection the server
// closes is opened again a little later. Runs on a thread of its own.
class LanDrip {
public:
    LanDrip(quint16 port, int addresses, int perAddress)
        : m_thread([this, port, addresses, perAddress] { run(port, addresses, perAddress); }) {}
    ~LanDrip() {
        m_stop = true;
        m_thread.join();
    }
    LanDrip(const LanDrip&) = delete;
    LanDrip& operator=(const LanDrip&) = delete;

    int opened() const { return m_opened; }

private:
    static constexpr std::chrono::milliseconds dripEvery{300};
    static constexpr std::chrono::milliseconds reopenAfter{200};

    void run(quint16 port, int addresses, int perAddress) {
        using Clock = std::chrono::steady_clock;
        struct Slot {
            int fd = -1;
            bool headSent = false;
            Clock::time_point next{};
        };
        const std::string head = "POST /receive HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        std::vector<Slot> places(static_cast<size_t>(addresses * perAddress));
        const auto drop = [](Slot& slot, Clock::time_point now) {
            ::close(slot.fd);
            slot.fd = -1;
            slot.next = now + reopenAfter;
        };
        while (!m_stop) {
            const auto now = Clock::now();
            for (size_t i = 0; i < places.size(); ++i) {
                Slot& slot = places[i];
                if (now < slot.next)
                    continue;
                if (slot.fd < 0) {
                    slot.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                    sockaddr_in from{};
                    from.sin_family = AF_INET;
                    from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + static_cast<uint32_t>(i) / perAddress);
                    sockaddr_in to{};
                    to.sin_family = AF_INET;
                    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                    to.sin_port = htons(port);
                    if (slot.fd < 0 ||
                        ::bind(slot.fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
                        (::connect(slot.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 &&
                         errno != EINPROGRESS)) {
                        if (slot.fd >= 0)
                            drop(slot, now);
                        slot.next = now + reopenAfter;
                        continue;
                    }
                    ++m_opened;
                    slot.headSent = false;
                    continue;
                }
                const std::string piece = slot.headSent ? std::string("X") : head;
                const ssize_t n = ::send(slot.fd, piece.data(), piece.size(), MSG_NOSIGNAL);
                if (n > 0) {
                    slot.headSent = true;
                    slot.next = now + dripEvery;
                } else if (errno != EAGAIN && errno != ENOTCONN) {
                    drop(slot, now);
                }
            }
            std::vector<pollfd> polled;
            std::vector<size_t> slotOf;
            for (size_t i = 0; i < places.size(); ++i)
                if (places[i].fd >= 0) {
                    polled.push_back(pollfd{places[i].fd, POLLIN, 0});
                    slotOf.push_back(i);
                }
            ::poll(polled.data(), polled.size(), 10);
            for (size_t k = 0; k < polled.size(); ++k) {
                if (polled[k].revents == 0)
                    continue;
                char byte;
                const ssize_t n = ::recv(polled[k].fd, &byte, 1, MSG_DONTWAIT);
                if (n == 0 || (n < 0 && errno != EAGAIN))
                    drop(places[slotOf[k]], Clock::now());
            }
        }
        for (Slot& slot : places)
            if (slot.fd >= 0)
                ::close(slot.fd);
    }

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_opened{0};
    std::thread m_thread;
};

// The worst gap between the beats of a precise timer on the main thread,
// and when it came, counted from the start.
class WorstGap {
public:
    explicit WorstGap(int everyMs) {
        m_sinceStart.start();
        m_sinceBeat.start();
        m_beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_beat, &QTimer::timeout, [this] {
            if (const qint64 gap = m_sinceBeat.restart(); gap > m_worst) {
                m_worst = gap;
                m_at = m_sinceStart.elapsed();
            }
        });
        m_beat.start(everyMs);
    }
    void stop() { m_beat.stop(); }
    qint64 worst() const { return m_worst; }
    qint64 at() const { return m_at; }

private:
    QElapsedTimer m_sinceStart;
    QElapsedTimer m_sinceBeat;
    QTimer m_beat;
    qint64 m_worst = 0;
    qint64 m_at = 0;
};

// The main thread may stall this long under a flood, beyond what the
// machine alone costs it.
constexpr qint64 floodStallLimitMs = 200;

// The worst gap of the same timer over two seconds without the flood: on a
// busy machine the main thread waits for a core whatever the server does,
// and a flood's stall is judged beyond that (twice it, as the flood's own
// sender and server thread add to the load).
qint64 worstGapWithoutFlood(int everyMs) {
    WorstGap quiet(everyMs);
    QTest::qWait(2000);
    quiet.stop();
    return quiet.worst();
}

// One waiter call; counts it, and counts it in when it was answered 200.
QCoro::Task<void> callWaiterInto(int port, int* calls, int* gotIn) {
    NotificationSender sender("127.0.0.1", port);
    const bool shown = co_await sender.sendNotification("Table 4", "Ready");
    *gotIn += shown ? 1 : 0;
    ++*calls;
}

} // namespace

// Unfinished requests from many machines fill every place the server has;
// a waiter's terminal calling once a second still gets its calls in, as
// they make room for it and cannot hold their places past the head limit.
TEST_F(LocalServerTest, AWaiterCallingOnceASecondGetsThroughADripFromManyAddresses) {
    startServer();
    LanDrip drip(static_cast<quint16>(m_server->port()), 20, LanServerWorker::maxConnectionsPerPeer);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_server->openConnections() >= LanServerWorker::maxConnections; }, 10000))
        << m_server->openConnections();

    constexpr int callCount = 6;
    int started = 0, calls = 0, gotIn = 0;
    QTimer everySecond;
    QObject::connect(&everySecond, &QTimer::timeout, [&] {
        if (started++ < callCount)
            callWaiterInto(m_server->port(), &calls, &gotIn);
    });
    everySecond.start(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == callCount; }, 30000)) << calls;
    everySecond.stop();
    EXPECT_GE(gotIn, callCount - 1) << "of " << callCount << " calls";
    EXPECT_EQ(m_toasts.toasts().size(), static_cast<size_t>(gotIn));
    EXPECT_GT(drip.opened(), LanServerWorker::maxConnections) << "the drip went on all along";
    EXPECT_LE(m_server->openConnections(), LanServerWorker::maxConnections);
}

// A flood of idle connections from one machine, more than the process may
// open, while a sale is rung up and a waiter terminal sends a notification:
// the server holds no more than its cap, and the sale is stored, printed and
// posted.
class LocalServerFloodTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        seedSaleCatalogue(3, {});
        ShellEvents::install(&m_shell);
        m_clock.start();
        m_helper = std::make_unique<NotificationHelper>(m_toasts);
        runTask(m_helper->init(
            [this](const std::string& title, const std::string& message) { arrived(title, message); }));
        startServer();
        ::getrlimit(RLIMIT_NOFILE, &m_savedLimit);
    }

    // A server of its own (again, after the installation's key changed).
    void startServer() {
        m_server.reset();
        LocalServer::Options options;
        options.address = QHostAddress(QHostAddress::LocalHost);
        options.port = 0;
        options.interfaces = [] { return std::vector<std::vector<QHostAddress>>{}; };
        m_server = std::make_unique<LocalServer>(*m_helper, options);
        runTask(m_server->start());
    }

    // The application's handling of a call: with a window, the call's
    // pop-up shown over it in the place of the one before, as a display on
    // top does, and drawn by the event loop as the window draws it; without,
    // a stand-in holding the main thread for m_handlingCost. Noted with its
    // title and time.
    void arrived(const std::string& title, const std::string& message) {
        if (m_window) {
            delete m_popup.data();
            m_popup = ArrivalPopup::show(m_window.get(), QString::fromStdString(title),
                                         QString::fromStdString(message));
        } else {
            const auto until = std::chrono::steady_clock::now() + m_handlingCost;
            while (std::chrono::steady_clock::now() < until) {
            }
        }
        m_arrivals.push_back({title, m_clock.elapsed()});
    }
    // The calls' pop-ups drawn over a window of the shop's size.
    void drawCalls() {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 768);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // The window has shown calls of the floods' writings before, as a
        // till has before a flood comes: the first sight of a font and its
        // glyphs is a cost of its own, once (the colour emoji font and the
        // flood's 63 animals some 0.15 s, 0.5 s under the sanitizers).
        QString animals;
        for (char32_t point = 0x1F400; point < 0x1F400 + 63; ++point)
            animals += QString::fromUcs4(&point, 1);
        for (const QString& message : {QString(8000, 'm'), animals}) {
            QPointer<ArrivalPopup> seen = ArrivalPopup::show(m_window.get(), "Table 1", message);
            m_window->repaint();
            delete seen.data();
        }
    }
    size_t arrivalsTitled(const std::string& title) const {
        return static_cast<size_t>(
            std::count_if(m_arrivals.begin(), m_arrivals.end(),
                          [&](const Arrival& arrival) { return arrival.title == title; }));
    }
    void TearDown() override {
        ::setrlimit(RLIMIT_NOFILE, &m_savedLimit);
        m_server.reset();
        m_helper.reset();
        m_window.reset();
        ShellEvents::uninstall(&m_shell);
        BackOfficeTest::TearDown();
    }

    // A paid one-line sale of 11.00 that prints a customer receipt.
    static Json checkout() {
        Json checkout = Json::parse(R"({"locationId":1,"descriptions":{},"paymentMethod":"Cash",
            "amountReceived":"20","change":9.0,"contact_id":1,"discount":0,"discountType":"fixed",
            "finalTotal":11.0,"serviceCharge":0,"shipping_address":"","shipping_details":"",
            "print_invoice":true,"selectedServiceId":"1","isFrom":"paid"})");
        checkout["selectedVariations"] =
            Json::array({Json{{"variationId", "101"}, {"quantity", 1.0}, {"price", 11.0}}});
        return checkout;
    }

    // Paid sales print a customer receipt on `printer`.
    static void printCustomerReceiptsOn(const FakeReceiptPrinter& printer) {
        Settings::instance().setStringList(SettingsKeys::savedPrinters,
                                           {R"({"name":"IP Printer","ip":"127.0.0.1","port":)" +
                                            std::to_string(printer.port()) +
                                            R"(,"active":true,"customer":true})"});
        Settings::instance().setBool(SettingsKeys::paidCustomer, true);
    }

    // Every sale of the test was stored, posted once and marked, and printed.
    void expectSalesStoredPostedAndPrinted(FakeReceiptPrinter& printer, size_t count) {
        const Rows stored = runTask(SellSqlite().getSells());
        ASSERT_EQ(stored.size(), count);
        for (const auto& sale : stored)
            EXPECT_EQ(sale["is_sync"], 1) << "posted and marked";
        EXPECT_EQ(m_fake.requestsTo("/connector/api/sell").size(), count);
        ASSERT_TRUE(printer.waitForEnded(count, std::chrono::seconds(5)));
        for (const auto& ticket : printer.connections())
            EXPECT_NE(EscPosDecoder().text(ticket.bytes).find("Product 1"), std::string::npos);
    }

    // Lets the process open only `headroom` more files than it has open.
    void limitOpenFiles(int headroom) {
        rlimit limit = m_savedLimit;
        limit.rlim_cur = static_cast<rlim_t>(openFiles() + headroom);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }

    struct Arrival {
        std::string title;
        qint64 at; // ms on m_clock
    };

    RecordingShellEvents m_shell;
    FakeDesktopNotifications m_toasts;
    FakeSpeech m_speech;
    std::unique_ptr<NotificationHelper> m_helper;
    std::unique_ptr<LocalServer> m_server;
    rlimit m_savedLimit{};
    QElapsedTimer m_clock; // from the test's start
    std::chrono::milliseconds m_handlingCost{0};
    std::vector<Arrival> m_arrivals;
    std::unique_ptr<QWidget> m_window;
    QPointer<ArrivalPopup> m_popup;
};

TEST_F(LocalServerFloodTest, ASaleGoesThroughWhileOneMachineFloodsThePort) {
    FakeReceiptPrinter printer;
    printCustomerReceiptsOn(printer);

    constexpr int floodSize = 400;
    LoopbackFlood flood(static_cast<quint16>(m_server->port()), floodSize, std::chrono::seconds(30));
    limitOpenFiles(floodSize / 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return flood.started(); }, 10000));
    int mostOpen = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&] { mostOpen = std::max(mostOpen, m_server->openConnections()); });
    watch.start(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mostOpen >= LanServerWorker::maxConnectionsPerPeer; }, 10000));

    runTask(SellController::generatePayload(checkout()));

    // A waiter terminal on the same machine as the flood gets through by retrying.
    bool notified = false;
    for (int attempt = 0; attempt < 10 && !notified; ++attempt)
        notified =
            runTask(NotificationSender("127.0.0.1", m_server->port()).sendNotification("Table 4", "Ready"));
    EXPECT_TRUE(notified);
    EXPECT_LE(mostOpen, LanServerWorker::maxConnectionsPerPeer);
    flood.stop();

    const Rows stored = runTask(SellSqlite().getSells(1));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["is_sync"], 1) << "posted and marked";
    EXPECT_EQ(m_fake.requestsTo("/connector/api/sell").size(), 1u);
    ASSERT_TRUE(printer.waitForEnded(1, std::chrono::seconds(5)));
    EXPECT_NE(EscPosDecoder().text(printer.connections().at(0).bytes).find("Product 1"), std::string::npos);
    ASSERT_EQ(m_shell.routes().size(), 1u);
    EXPECT_EQ(m_shell.routes()[0].name, RouteNames::homeScreen);
}

namespace {

// Connect-and-close loops on threads of their own, as a flooding machine runs
// them: each connects from one of the source addresses in turn, closes at
// once and goes again, paced to `perSecond` in all, until stopped or `limit`
// has passed (so never more than perSecond × limit connections).
class ConnectCloseFlood {
public:
    ConnectCloseFlood(quint16 port, std::vector<uint32_t> sources, int threads, int perSecond,
                      std::chrono::seconds limit)
        : m_sources(std::move(sources)) {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back(
                [this, port, i, threads, perSecond, limit] { run(port, i, perSecond / threads, limit); });
    }
    ~ConnectCloseFlood() { stop(); }
    ConnectCloseFlood(const ConnectCloseFlood&) = delete;
    ConnectCloseFlood& operator=(const ConnectCloseFlood&) = delete;

    void stop() {
        m_stop = true;
        runOut();
    }
    // Returns once the flood has run its time.
    void runOut() {
        for (std::thread& thread : m_threads)
            if (thread.joinable())
                thread.join();
    }
    // Connections made (connected, then closed).
    long connections() const { return m_connections; }
    // Connections given up (refused, or not accepted within the wait).
    long failures() const { return m_failures; }

private:
    void run(quint16 port, int index, int perSecond, std::chrono::seconds limit) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        long made = 0;
        while (!m_stop) {
            const auto elapsed = Clock::now() - start;
            if (elapsed >= limit)
                break;
            // Ahead of the pace: wait a little.
            if (made * 1000 >
                perSecond * std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                continue;
            // The port is chosen at connect, so one address's ports last.
            const int one = 1;
            ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
            // A full backlog drops the connect: give up on it soon.
            const timeval wait{0, 50000};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
            sockaddr_in from{};
            from.sin_family = AF_INET;
            from.sin_addr.s_addr =
                htonl(m_sources[static_cast<size_t>(made * static_cast<long>(m_threads.size()) + index) %
                                m_sources.size()]);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
                ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
                ++m_connections;
            else
                ++m_failures;
            ::close(fd);
            ++made;
        }
    }

    std::vector<uint32_t> m_sources;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_connections{0};
    std::atomic<long> m_failures{0};
};

int openSockets() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string().rfind("socket:", 0) == 0)
            ++count;
    }
    return count;
}

// How long the flood of the test below runs; POS_LAN_FLOOD_SECONDS gives
// another length (20 s for a longer probe by hand).
int floodSeconds() {
    const int seconds = qEnvironmentVariableIntValue("POS_LAN_FLOOD_SECONDS");
    return seconds > 0 ? std::min(seconds, 60) : 10;
}

struct FloodShape {
    const char* name;
    int addresses; // 127.0.0.1 and up
};

} // namespace

class LocalServerConnectFloodTest : public LocalServerFloodTest,
                                    public ::testing::WithParamInterface<FloodShape> {};

// About 3,000 connections a second, each closed at once, from one machine or
// from many: the event loop never stalls, a waiter calling once a second gets
// its calls in, a sale rung up meanwhile goes as fast as one without the
// flood, and once it ends nothing is left behind and the process goes idle.
TEST_P(LocalServerConnectFloodTest, AConnectAndCloseFloodCannotStallTheTill) {
    const FloodShape& shape = GetParam();
    FakeReceiptPrinter printer;
    printCustomerReceiptsOn(printer);
    const int port = m_server->port();

    // A sale and a call without the flood: what the ones under it are held to,
    // and what the process holds before it.
    QElapsedTimer clock;
    clock.start();
    runTask(SellController::generatePayload(checkout()));
    const qint64 checkoutAlone = clock.elapsed();
    ASSERT_TRUE(runTask(NotificationSender("127.0.0.1", port).sendNotification("Table 1", "Ready")));
    FakeTimers::settle();
    const long memoryBefore = residentBytes();
    const int socketsBefore = openSockets();
    const int dispatcherObjectsBefore =
        static_cast<int>(QAbstractEventDispatcher::instance()->children().size());

    const qint64 quietGap = worstGapWithoutFlood(5);
    const int seconds = floodSeconds();
    std::vector<uint32_t> sources;
    for (int i = 0; i < shape.addresses; ++i)
        sources.push_back(INADDR_LOOPBACK + static_cast<uint32_t>(i));
    ConnectCloseFlood flood(static_cast<quint16>(port), sources, 4, 3000, std::chrono::seconds(seconds));

    WorstGap gaps(5);

    const int callCount = seconds;
    int started = 0, calls = 0, gotIn = 0;
    const auto call = [&] {
        if (started++ < callCount)
            callWaiterInto(port, &calls, &gotIn);
    };
    QTimer everySecond;
    QObject::connect(&everySecond, &QTimer::timeout, call);
    call();
    everySecond.start(1000);

    QTest::qWait(seconds * 1000 / 2);
    clock.restart();
    runTask(SellController::generatePayload(checkout()));
    const qint64 checkoutUnderFlood = clock.elapsed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started > callCount; }, seconds * 1000 + 5000));
    gaps.stop();
    flood.stop();
    const long floodConnections = flood.connections();

    // Idle within 2 s of the end: the first quarter second spending under a
    // tenth of a core on this process.
    QElapsedTimer sinceEnd;
    sinceEnd.start();
    qint64 idleAfter = -1;
    while (idleAfter < 0 && sinceEnd.elapsed() < 5000) {
        const double cpuBefore = processCpuSeconds();
        const qint64 windowStart = sinceEnd.elapsed();
        QTest::qWait(250);
        if ((processCpuSeconds() - cpuBefore) * 1000 <
            0.1 * static_cast<double>(sinceEnd.elapsed() - windowStart))
            idleAfter = windowStart;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == callCount; }, 30000)) << calls;
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server->openConnections() == 0; }, 5000));
    FakeTimers::settle();

    std::cout << "[ flood    ] " << shape.name << ": " << floodConnections << " connections ("
              << flood.failures() << " failed) in " << seconds << " s, worst gap " << gaps.worst() << " ms ("
              << gaps.at() << " ms in; " << quietGap << " ms without the flood), " << gotIn << " of "
              << callCount << " calls in, checkout " << checkoutAlone << " ms alone and "
              << checkoutUnderFlood << " ms under the flood, idle " << idleAfter << " ms after, memory "
              << (residentBytes() - memoryBefore) / 1024 << " KiB over" << std::endl;
    EXPECT_LT(gaps.worst(), floodStallLimitMs + 2 * quietGap) << "the event loop's worst stall";
    EXPECT_GE(gotIn * 10, callCount * 8) << gotIn << " of " << callCount << " calls";
    EXPECT_EQ(m_toasts.toasts().size(), static_cast<size_t>(gotIn + 1));
    EXPECT_LT(checkoutUnderFlood, checkoutAlone + 1000);
    EXPECT_GE(idleAfter, 0) << "still busy 5 s after the flood";
    EXPECT_LE(idleAfter, 2000);

    expectSalesStoredPostedAndPrinted(printer, 2);

    // Nothing left over: no connection, socket or timer of the flood's.
    EXPECT_EQ(m_server->openConnections(), 0);
    // (Other waits of the program, and the closing of the last sockets on
    // the server's thread, may still be running out.)
    EXPECT_TRUE(QTest::qWaitFor([&] { return openSockets() <= socketsBefore; }, 3000))
        << openSockets() << " sockets, " << socketsBefore << " before";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return static_cast<int>(QAbstractEventDispatcher::instance()->children().size()) <=
                   dispatcherObjectsBefore;
        },
        3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_server->sweeping(); }, 2000)) << "the sweep stops";
    // AddressSanitizer keeps freed memory in quarantine (up to 256 MB), so
    // there the resident size grows with what was allocated, not held.
    if (!underAddressSanitizer) {
        EXPECT_LT(residentBytes() - memoryBefore, 20L * 1024 * 1024);
    }

    // At least half its pace: a busy machine slows the loops a little, while
    // a stalled server (a full backlog, each connect given up after 50 ms)
    // leaves them at a few hundred a second. Short of it, the loops are timed
    // against a plain listener: only when they fall short there as well was
    // it the machine.
    const long rate = (floodConnections + flood.failures()) / seconds;
    if (rate < 1500) {
        PlainListener listener;
        ConnectCloseFlood plain(listener.port(), sources, 4, 3000, std::chrono::seconds(plainSeconds));
        plain.runOut();
        const long plainRate = (plain.connections() + plain.failures()) / plainSeconds;
        if (plainRate < 1500)
            GTEST_SKIP() << "the machine is too busy to flood: " << rate
                         << " connections a second against the till, " << plainRate
                         << " against a plain listener";
        ADD_FAILURE() << "the flood ran at " << rate << " connections a second against the till, "
                      << plainRate << " against a plain listener";
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, LocalServerConnectFloodTest,
                         ::testing::Values(FloodShape{"OneMachine", 1}, FloodShape{"HundredAddresses", 100}),
                         [](const ::testing::TestParamInfo<FloodShape>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// The lan-flood tool (built beside this program) flooding the port from
// 127.0.0.2 and up, in a process of its own, until it has run its time.
class ChildFlood {
public:
    ChildFlood(int port, const char* shape, int addresses, int seconds, const std::string& key) {
        m_process.setProgram(QCoreApplication::applicationDirPath() + "/lan-flood");
        QStringList arguments{
            "--port",      QString::number(port),      "--shape", QString::fromLatin1(shape),
            "--addresses", QString::number(addresses), "--first", "2",
            "--seconds",   QString::number(seconds)};
        if (!key.empty())
            arguments << "--key" << QString::fromStdString(key);
        m_process.setArguments(arguments);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { m_output += m_process.readAllStandardOutput().toStdString(); });
        m_process.start();
    }
    ~ChildFlood() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    ChildFlood(const ChildFlood&) = delete;
    ChildFlood& operator=(const ChildFlood&) = delete;

    bool started() const { return m_output.find("started\n") != std::string::npos; }
    bool ended() const { return m_process.state() == QProcess::NotRunning; }
    // The connections the server took, once the flood has ended.
    long connections() const { return figure("connections "); }
    // How many of them got an answer before they were closed.
    long answered() const { return figure(" answered "); }

private:
    long figure(const std::string& name) const {
        const auto at = m_output.find(name);
        return at == std::string::npos ? -1 : std::stol(m_output.substr(at + name.size()));
    }

    QProcess m_process;
    std::string m_output;
};

// Waiter calls and what came of them.
struct WaiterCalls {
    int made = 0;
    int shown = 0;   // answered 200 within the call's limit
    int refused = 0; // answered 503 within the call's limit: the server is busy
    std::string missed;
};

// One waiter call (with the shop's key, when given) given `limit` in all.
QCoro::Task<void> waiterCallInto(quint16 port, int limit, std::string key, WaiterCalls* calls) {
    QElapsedTimer clock;
    clock.start();
    const auto left = [&] { return static_cast<int>(std::max<qint64>(1, limit - clock.elapsed())); };
    QTcpSocket socket;
    std::string answer;
    socket.connectToHost(QHostAddress::LocalHost, port);
    const bool connected = co_await qCoro(socket).waitForConnected(left());
    const qint64 connectedAt = clock.elapsed();
    if (connected) {
        const std::string request = post(R"({"title":"Table 4","message":"Ready"})",
                                         key.empty() ? std::string() : "X-Notification-Key: " + key + "\r\n");
        socket.write(request.data(), static_cast<qint64>(request.size()));
        while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < limit) {
            if (!co_await qCoro(socket).waitForReadyRead(left()))
                break;
            answer += socket.readAll().toStdString();
        }
        answer += socket.readAll().toStdString();
    }
    const bool inTime = clock.elapsed() <= limit;
    const int status = statusOf(answer);
    calls->shown += inTime && status == 200 ? 1 : 0;
    calls->refused += inTime && status == 503 ? 1 : 0;
    if (!inTime || status != 200)
        calls->missed +=
            std::string(calls->missed.empty() ? "" : "; ") +
            (connected ? "connected after " + std::to_string(connectedAt) + " ms, " +
                             (answer.empty() ? "no answer" : "status " + std::to_string(status)) + " after " +
                             std::to_string(clock.elapsed()) + " ms"
                       : "not connected in " + std::to_string(clock.elapsed()) + " ms");
    ++calls->made;
}

struct ChildFloodShape {
    const char* name;
    const char* shape; // lan-flood's --shape
    int addresses;     // from 127.0.0.2 on
    bool answered;     // the server answers the flood's requests (and so ends them)
    // Whole notifications, closed at once: each the bound lets in is handled
    // on the main thread, at 5 ms a call.
    bool whole = false;
    bool withKey = false; // the shop has a key, and the flood sends it
    // Each call the bound lets in has its pop-up drawn over a window, in the
    // place of the 5 ms stand-in.
    bool drawn = false;
};

constexpr const char* floodKey = "flood-shop-key";

} // namespace

class LocalServerChildFloodTest : public LocalServerFloodTest,
                                  public ::testing::WithParamInterface<ChildFloodShape> {
protected:
    // The shape's key and handling cost, and the flood under way.
    std::unique_ptr<ChildFlood> startFlood(int seconds) {
        const ChildFloodShape& shape = GetParam();
        if (shape.withKey) {
            writeNotificationKey(supportDir(), floodKey);
            startServer();
        }
        if (shape.drawn)
            drawCalls();
        else if (shape.whole)
            m_handlingCost = std::chrono::milliseconds(5);
        auto flood = std::make_unique<ChildFlood>(m_server->port(), shape.shape, shape.addresses, seconds,
                                                  shape.withKey ? floodKey : "");
        EXPECT_TRUE(QTest::qWaitFor([&] { return flood->started() || flood->ended(); }, 10000));
        EXPECT_TRUE(flood->started()) << "lan-flood did not start";
        return flood;
    }

    // Connections a second the sender makes just now against a plain
    // listener, in this shape.
    long plainSenderRate() {
        const ChildFloodShape& shape = GetParam();
        PlainListener listener;
        ChildFlood plain(listener.port(), shape.shape, shape.addresses, plainSeconds,
                         shape.withKey ? floodKey : "");
        EXPECT_TRUE(QTest::qWaitFor([&] { return plain.ended(); }, plainSeconds * 1000 + 10000));
        return plain.connections() / plainSeconds;
    }
};

// A flood from a hundred addresses or a thousand, from a process of its own,
// as fast as the server takes connections: the till's main thread keeps its
// pace, a waiter calling every half second from its own address gets its
// calls in (or, while whole requests fill the bound, is at least told to
// come back), a sale rung up meanwhile is stored, printed and posted without
// being held, memory stays where it was, soon after the flood has gone
// nothing is held or left to handle, a call then gets in at once, and the
// server stops at once.
TEST_P(LocalServerChildFloodTest, AFloodFromManyAddressesCannotHoldTheTill) {
    const ChildFloodShape& shape = GetParam();
    FakeReceiptPrinter printer;
    printCustomerReceiptsOn(printer);
    const std::string key = shape.withKey ? floodKey : "";

    // 5 s unless POS_LAN_FLOOD_SECONDS asks for a longer run.
    const int seconds = qEnvironmentVariableIsSet("POS_LAN_FLOOD_SECONDS") ? floodSeconds() : 5;
    // Two sales without the flood: the second, with everything warmed up, is
    // what the one under the flood is held to.
    runTask(SellController::generatePayload(checkout()));
    QElapsedTimer clock;
    clock.start();
    runTask(SellController::generatePayload(checkout()));
    const qint64 checkoutAlone = clock.elapsed();
    FakeTimers::settle();
    const long memoryBefore = residentBytes();
    const qint64 quietGap = worstGapWithoutFlood(20);

    const int callCount = shape.whole ? 8 : 10;
    const int callLimitMs = shape.whole ? 4000 : 5000;
    const int callEveryMs = shape.whole ? 500 : seconds * 1000 / (callCount + 1);
    const std::unique_ptr<ChildFlood> flood = startFlood(seconds);
    ASSERT_TRUE(flood->started());
    const auto port = static_cast<quint16>(m_server->port());

    WorstGap gaps(20);

    // The calls within the flood's time, from 127.0.0.1.
    int started = 0;
    WaiterCalls calls;
    QTimer nextCall;
    QObject::connect(&nextCall, &QTimer::timeout, [&] {
        if (started < callCount) {
            ++started;
            waiterCallInto(port, callLimitMs, key, &calls);
        }
    });
    nextCall.start(callEveryMs);

    QTest::qWait(seconds * 1000 / 2);
    clock.restart();
    runTask(SellController::generatePayload(checkout()));
    const qint64 checkoutUnderFlood = clock.elapsed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return flood->ended(); }, seconds * 1000 + 10000));
    const qint64 floodEnd = m_clock.elapsed();
    // A sale rung up as the flood ends waits for nothing the flood left.
    clock.restart();
    runTask(SellController::generatePayload(checkout()));
    const qint64 checkoutAfter = clock.elapsed();
    gaps.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server->openConnections() == 0; }, 10000))
        << m_server->openConnections() << " connections held";
    const qint64 heldAfter = m_clock.elapsed() - floodEnd;
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server->handedOn() == 0; }, 10000))
        << m_server->handedOn() << " calls still to handle";
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.made == callCount; }, callLimitMs + 5000)) << calls.made;
    const long memoryRise = residentBytes() - memoryBefore;
    qint64 lastHandledAfter = 0;
    for (const Arrival& arrival : m_arrivals)
        lastHandledAfter = std::max(lastHandledAfter, arrival.at - floodEnd);
    const size_t floodHandled = arrivalsTitled("Flood");

    // A call 3 s after the flood gets in at once.
    QTest::qWait(static_cast<int>(std::max<qint64>(0, floodEnd + 3000 - m_clock.elapsed())));
    WaiterCalls after;
    waiterCallInto(port, 1000, key, &after);
    ASSERT_TRUE(QTest::qWaitFor([&] { return after.made == 1; }, 5000));

    clock.restart();
    m_server->stop();
    const qint64 stopTook = clock.elapsed();

    std::cout << "[ flood    ] " << shape.name << " from " << shape.addresses
              << " addresses: " << flood->connections() << " connections taken (" << flood->answered()
              << " answered, " << floodHandled << " handled) in " << seconds << " s, worst gap "
              << gaps.worst() << " ms (" << quietGap << " ms without the flood), " << calls.shown << " of "
              << callCount << " calls shown and " << calls.refused << " refused, the last handled "
              << lastHandledAfter << " ms after, checkout " << checkoutAlone << " ms alone, "
              << checkoutUnderFlood << " ms under the flood and " << checkoutAfter
              << " ms after it, no connection " << heldAfter << " ms after, memory " << memoryRise / 1024
              << " KiB over, stopped in " << stopTook << " ms"
              << (calls.missed.empty() ? "" : "; calls missed: " + calls.missed) << std::endl;
    if (shape.answered) {
        EXPECT_GE(flood->answered() * 2, flood->connections())
            << "the refusals were written before the close";
    }
    EXPECT_LT(gaps.worst(), floodStallLimitMs + 2 * quietGap) << "the main thread's worst stall";
    if (shape.whole) {
        EXPECT_GT(floodHandled, 0u) << "the flood's calls reached the window";
        // Every place of the bound is taken again as soon as it is freed, so
        // a call may be told to come back; it must be told, and soon.
        EXPECT_GE(calls.shown + calls.refused, 6)
            << calls.shown << " + " << calls.refused << " of " << callCount;
    } else {
        // A call may miss only when the system itself turned it away, its
        // queue of connections waiting to be accepted full.
        EXPECT_GE(calls.shown, callCount - 1) << calls.shown << " of " << callCount << " calls";
    }
    EXPECT_EQ(arrivalsTitled("Table 4"), static_cast<size_t>(calls.shown + after.shown));
    EXPECT_EQ(after.shown, 1) << "3 s after the flood: " << after.missed;
    // Drawn calls: within a second, as before a long call's card was laid
    // out at its full width.
    EXPECT_LE(lastHandledAfter, shape.drawn ? 1000 : 2000) << "nothing queued to handle long after the flood";
    // Coarse: beside the whole suite the flooded checkout took some 1.8 s
    // against 0.34 s alone; the hold this guards against lasted tens of seconds.
    EXPECT_LE(checkoutUnderFlood, 2 * checkoutAlone + 3000);
    EXPECT_LE(checkoutAfter, 2 * checkoutAlone + 2000);
    EXPECT_LE(heldAfter, 2000);
    EXPECT_LE(stopTook, 2000);
    // AddressSanitizer keeps freed memory in quarantine (see the test above).
    if (!underAddressSanitizer) {
        EXPECT_LT(memoryRise, 50L * 1024 * 1024);
    }

    expectSalesStoredPostedAndPrinted(printer, 4);

    // Tens of thousands a second on an idle machine; a stalled till slows
    // its sender too, so a sender short of 400 a second is timed against a
    // plain listener: only when it falls short there as well was it the
    // machine.
    const long rate = flood->connections() / seconds;
    if (rate < 400) {
        const long plainRate = plainSenderRate();
        if (plainRate < 400)
            GTEST_SKIP() << "the machine is too busy to flood: the sender made " << rate
                         << " connections a second against the till, " << plainRate
                         << " against a plain listener";
        ADD_FAILURE() << "the sender made " << rate << " connections a second against the till, " << plainRate
                      << " against a plain listener";
    }
}

// Closing the till in the middle of a flood of any shape: the server stops
// within 2 s, hands nothing more to the window's thread (what waited there
// is dropped), and takes no more connections.
TEST_P(LocalServerChildFloodTest, StoppingTheServerDuringTheFloodReturnsSoonAndHandsNothingOn) {
    const ChildFloodShape& shape = GetParam();
    const std::unique_ptr<ChildFlood> flood = startFlood(5);
    ASSERT_TRUE(flood->started());
    const auto port = static_cast<quint16>(m_server->port());
    // Well into the flood, and when it sends whole requests, once they reach
    // the window (on a loaded machine the flood's first ones may all be
    // pushed out, unread, by the ones after them for a while).
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (shape.whole)
        (void)QTest::qWaitFor([&] { return !m_arrivals.empty(); }, 3000);
    const qint64 firstAfter = sinceStart.elapsed();
    QTest::qWait(static_cast<int>(std::max<qint64>(500, 1500 - firstAfter)));

    QElapsedTimer clock;
    clock.start();
    m_server->stop();
    const qint64 stopTook = clock.elapsed();
    const size_t handledBefore = m_arrivals.size();
    QTest::qWait(300);
    std::cout << "[ flood    ] " << shape.name << ": stopped in " << stopTook << " ms after " << handledBefore
              << " calls handled, the first " << firstAfter << " ms in" << std::endl;
    EXPECT_LE(stopTook, 2000);
    EXPECT_EQ(m_arrivals.size(), handledBefore) << "handed on after the stop";
    EXPECT_EQ(m_server->openConnections(), 0);
    EXPECT_EQ(m_server->handedOn(), 0);
    EXPECT_TRUE(portRefuses(port));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LocalServerChildFloodTest,
    ::testing::Values(ChildFloodShape{"Idle", "idle", 100, false},
                      ChildFloodShape{"Drip", "drip", 100, false},
                      ChildFloodShape{"Slowloris", "slowloris", 100, false},
                      ChildFloodShape{"Junk", "junk", 100, false},
                      ChildFloodShape{"HalfClosed", "halfclosed", 100, false},
                      ChildFloodShape{"HugeContentLength", "biglength", 100, true},
                      ChildFloodShape{"IdleFromAThousandAddresses", "idle", 1000, false},
                      ChildFloodShape{"WholeSmall", "whole", 100, false, true, false},
                      ChildFloodShape{"Whole8K", "whole8k", 100, false, true, false},
                      ChildFloodShape{"WholeSmallWithKey", "whole", 100, false, true, true},
                      ChildFloodShape{"Whole8KWithKey", "whole8k", 100, false, true, true},
                      ChildFloodShape{"Whole8KDrawn", "whole8k", 100, false, true, false, true},
                      ChildFloodShape{"Whole8KDrawnWithKey", "whole8k", 100, false, true, true, true},
                      ChildFloodShape{"Whole8KEmojiDrawn", "whole8kemoji", 100, false, true, false, true},
                      ChildFloodShape{"Whole8KEmojiDrawnWithKey", "whole8kemoji", 100, false, true, true, true}),
    [](const ::testing::TestParamInfo<ChildFloodShape>& info) { return std::string(info.param.name); });
