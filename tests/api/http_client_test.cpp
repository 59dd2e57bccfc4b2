#include "api/http_client.h"
#include "cpu_time.h"
#include "fake_back_office.h"
#include "fake_receipt_printer.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"

#include <QElapsedTimer>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

class HttpClientTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        ASSERT_TRUE(m_fake.listen());
    }
    FakeBackOffice m_fake;
};

using Method = HttpClient::Method;

struct ShapeCase {
    Method method;
    const char* name;
    std::optional<std::string> body;
};

TEST_F(HttpClientTest, EachMethodReachesTheServerAsFormed) {
    const ShapeCase cases[] = {{Method::Get, "GET", std::nullopt},
                               {Method::Post, "POST", std::string(R"({"a":1.0,"b":"x"})")},
                               {Method::Put, "PUT", std::string(R"({"b":2})")},
                               {Method::Delete, "DELETE", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_fake.clearRequests();
        m_fake.script("*", "/connector/api/thing/7", FakeReply::json(201, {{"ok", 1}}));
        const HttpHeaders headers = {{"Content-Type", "application/json"},
                                     {"Accept", "application/json"},
                                     {"Authorization", "Bearer t0k"}};
        const HttpResponse response = runTask(HttpClient::send(
            c.method, m_fake.baseUrl() + "/connector/api/thing/7?x=1&y=a%20b", headers, c.body));
        EXPECT_EQ(response.status, 201);
        EXPECT_EQ(response.body, R"({"ok":1})");
        ASSERT_EQ(m_fake.requests().size(), 1u) << "one request per call, no retry";
        const RecordedRequest& r = m_fake.requests()[0];
        EXPECT_EQ(r.method, c.name);
        EXPECT_EQ(r.target, "/connector/api/thing/7?x=1&y=a%20b");
        EXPECT_EQ(r.appHeaders(), (FakeHeaders{{"content-type", "application/json"},
                                               {"accept", "application/json"},
                                               {"authorization", "Bearer t0k"}}));
        EXPECT_EQ(r.body, c.body.value_or(""));
        // Of its own the client adds only Host, Content-Length and Connection.
        FakeHeaders expected = {{"Host", "127.0.0.1:" + std::to_string(m_fake.port())}};
        expected.insert(expected.end(), headers.begin(), headers.end());
        if (c.body)
            expected.emplace_back("Content-Length", std::to_string(c.body->size()));
        expected.emplace_back("Connection", "close");
        EXPECT_EQ(r.headers, expected);
    }
}

TEST_F(HttpClientTest, AddressIsKeptAsWritten) {
    runTask(HttpClient::send(Method::Get, m_fake.baseUrl() + "//connector/api/./sell?q=a b#frag", {}));
    const std::string withUser = "http://user:pw@127.0.0.1:" + std::to_string(m_fake.port()) + "/x";
    runTask(HttpClient::send(Method::Get, withUser, {}));
    ASSERT_EQ(m_fake.requests().size(), 2u);
    EXPECT_EQ(m_fake.requests()[0].target, "//connector/api/./sell?q=a%20b")
        << "only unsendable bytes escaped";
    EXPECT_EQ(m_fake.requests()[1].headers,
              (FakeHeaders{{"Host", "127.0.0.1:" + std::to_string(m_fake.port())}, {"Connection", "close"}}))
        << "user information is not sent";
}

TEST(HttpAddressTest, UserInformationIsNeverShown) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://u:p%40ss@shop.example:81/x?a=b@c", "http://shop.example:81/x?a=b@c"},
        {"https://shop.example/a@b", "https://shop.example/a@b"},
        {"/connector/api/sell", "/connector/api/sell"},
    };
    for (const auto& [url, shown] : cases)
        EXPECT_EQ(HttpClient::displayAddress(url), shown) << url;
}

TEST_F(HttpClientTest, AnyStatusComesBackWithItsBody) {
    m_fake.script("GET", "/a", FakeReply::text(500, "<html>oops</html>"));
    m_fake.script("GET", "/b", FakeReply::empty(204));
    m_fake.script("GET", "/c", FakeReply::json(404, {{"message", "Not Found"}}));
    const auto a = runTask(HttpClient::send(Method::Get, m_fake.baseUrl() + "/a", {}));
    EXPECT_EQ(a.status, 500);
    EXPECT_EQ(a.body, "<html>oops</html>");
    const auto b = runTask(HttpClient::send(Method::Get, m_fake.baseUrl() + "/b", {}));
    EXPECT_EQ(b.status, 204);
    EXPECT_EQ(b.body, "");
    const auto c = runTask(HttpClient::send(Method::Get, m_fake.baseUrl() + "/c", {}));
    EXPECT_EQ(c.status, 404);
    EXPECT_EQ(c.body, R"({"message":"Not Found"})");
}

TEST_F(HttpClientTest, RedirectIsNotFollowed) {
    m_fake.script("GET", "/old", FakeReply::json(302, {{"moved", true}}));
    const auto response = runTask(HttpClient::send(Method::Get, m_fake.baseUrl() + "/old", {}));
    EXPECT_EQ(response.status, 302);
    EXPECT_EQ(m_fake.requests().size(), 1u);
}

TEST_F(HttpClientTest, SilentServerHitsTheInactivityLimit) {
    Settings::instance().setInt(SettingsKeys::httpInactivityTimeoutSeconds, 1);
    m_fake.script("GET", "/slow", FakeReply::hanging());
    QElapsedTimer clock;
    clock.start();
    try {
        runTask(HttpClient::send(Method::Get, m_fake.baseUrl() + "/slow", {}));
        FAIL() << "a silent server must not hang the call";
    } catch (const HttpError& e) {
        EXPECT_STREQ(e.what(), "No data from the server for 1 s");
    }
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(HttpClientTest, SlowDownloadThatKeepsMovingCompletes) {
    Settings::instance().setInt(SettingsKeys::httpInactivityTimeoutSeconds, 1);
    FakeReply slow = FakeReply::json(200, {{"data", std::string(40, 'x')}});
    slow.trickleBytes = 10; // six pieces, 1.8 s in all: longer than the limit
    slow.trickleMs = 300;
    m_fake.script("GET", "/catalogue", slow);
    QElapsedTimer clock;
    clock.start();
    const auto response = runTask(HttpClient::send(Method::Get, m_fake.baseUrl() + "/catalogue", {}));
    EXPECT_GT(clock.elapsed(), 1000);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, slow.body);
}

TEST_F(HttpClientTest, NoAnswerIsAnError) {
    FakeReceiptPrinter refusing(FakeReceiptPrinter::Mode::refuse);
    const auto port = refusing.port();
    m_fake.script("GET", "/drop", [](const RecordedRequest&) {
        FakeReply r;
        r.drop = true;
        return r;
    });
    const std::string urls[] = {"http://127.0.0.1:" + std::to_string(port) + "/x", "/connector/api/sell",
                                m_fake.baseUrl() + "/drop"};
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        EXPECT_THROW(runTask(HttpClient::send(Method::Get, url, {{"Authorization", "Bearer secret-t"}})),
                     HttpError);
    }
    try {
        runTask(HttpClient::send(Method::Get, urls[0], {{"Authorization", "Bearer secret-t"}}));
    } catch (const HttpError& e) {
        EXPECT_EQ(std::string(e.what()), "Request failed: Connection refused");
    }
}

TEST(HttpTextTest, BodiesBecomeValidUtf8ByTheNamedCharacterSet) {
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::string bytes;
        const char* contentType;
        std::string text;
    } cases[] = {
        {"declared Latin-1", "{\"n\":\"Caf\xE9\"}", "application/json; charset=ISO-8859-1",
         "{\"n\":\"Caf\xC3\xA9\"}"},
        {"quoted name", "Caf\xE9", "text/plain; charset=\"latin1\"", "Caf\xC3\xA9"},
        {"UTF-8 kept", "{\"n\":\"\xD9\x82\xF0\x9F\x98\x80\"}", "application/json",
         "{\"n\":\"\xD9\x82\xF0\x9F\x98\x80\"}"},
        {"undeclared Latin-1", "Caf\xE9 ok", "application/json", "Caf" + replacement + " ok"},
        {"unknown character set",
         "a\xFF"
         "b",
         "text/html; charset=x-no-such", "a" + replacement + "b"},
        {"overlong slash", "\xC0\xAF", "", replacement + replacement},
        {"surrogate half", "\xED\xA0\x80!", "", replacement + replacement + replacement + "!"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "", replacement + replacement + replacement + replacement},
        {"cut short at the end", "ok\xD9", "application/json; charset=utf-8", "ok" + replacement},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = HttpResponse::decode(c.bytes, c.contentType);
        EXPECT_EQ(text, c.text);
        EXPECT_NO_THROW(Json(text).dump()) << "valid UTF-8 dumps";
    }
}

TEST_F(HttpClientTest, AnswersArriveAsValidUtf8) {
    const Json sent = {{"message", "Caisse d\u00e9j\u00e0 ouverte"}};
    for (const bool declared : {true, false}) {
        SCOPED_TRACE(declared);
        m_fake.script("GET", "/latin", FakeReply::latin1(422, sent, declared));
        const auto response = runTask(HttpClient::send(Method::Get, m_fake.baseUrl() + "/latin", {}));
        EXPECT_EQ(response.status, 422);
        if (declared)
            EXPECT_EQ(response.body, sent.dump());
        else
            EXPECT_EQ(response.body, "{\"message\":\"Caisse d\xEF\xBF\xBDj\xEF\xBF\xBD ouverte\"}");
        EXPECT_NO_THROW(Json({{"body", response.body}}).dump());
    }
}

TEST_F(HttpClientTest, EveryBodyFramingIsRead) {
    using Framing = FakeReply::Framing;
    const std::string body = R"({"data":["a","b","c","d","e","f"]})";
    for (const Framing framing : {Framing::Length, Framing::Chunked, Framing::Close}) {
        for (const int piece : {0, 7}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(framing)) + "/" + std::to_string(piece));
            FakeReply reply = FakeReply::json(200, Json::parse(body));
            reply.framing = framing;
            reply.trickleBytes = piece;
            reply.trickleMs = 20;
            m_fake.script("GET", "/framed", reply);
            const auto response = runTask(HttpClient::send(Method::Get, m_fake.baseUrl() + "/framed", {}));
            EXPECT_EQ(response.status, 200);
            EXPECT_EQ(response.body, body);
        }
    }
}

// A large answer dripped a byte per packet: every byte is read, the reading
// stays linear (the event loop keeps turning) and the inactivity limit counts
// only the server's silence.
TEST_F(HttpClientTest, AnswerInOneBytePacketsCompletesWithoutStallingTheLoop) {
    Settings::instance().setInt(SettingsKeys::httpInactivityTimeoutSeconds, 2);
    Json products = Json::array();
    for (int id = 10000; id < 38000; ++id)
        products.push_back({{"id", id}, {"name", "Karak tea " + std::to_string(id)}});
    using Framing = FakeReply::Framing;
    for (const Framing framing : {Framing::Chunked, Framing::Length}) {
        SCOPED_TRACE(framing == Framing::Chunked ? "chunked" : "length");
        FakeReply reply = FakeReply::json(200, {{"data", products}});
        reply.framing = framing;
        reply.trickleBytes = 1;
        reply.drip = true;
        ASSERT_GT(reply.body.size(), 1u << 20);
        m_fake.script("GET", "/catalogue", reply);

        // What holds the loop is the main thread's own work between two
        // ticks, counted in its processor time: a busy machine's waits for a
        // core are not the client's.
        double tickedAt = threadCpuSeconds();
        qint64 longestStall = 0;
        bool held = false;
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const double now = threadCpuSeconds();
            const auto gap = static_cast<qint64>((now - tickedAt) * 1000);
            tickedAt = now;
            if (held)
                longestStall = std::max(longestStall, gap);
        });
        // Once the answer starts, the loop is held briefly, as a busy till
        // would be, so that many packets pile up for one read; only what
        // follows is measured.
        const auto hold = QObject::connect(&m_fake, &FakeBackOffice::requestRecorded, [&] {
            QTimer::singleShot(0, [&] {
                QThread::msleep(500);
                held = true;
                tickedAt = threadCpuSeconds();
            });
        });
        QElapsedTimer clock;
        clock.start();
        ticker.start();
        const auto response = runTask(HttpClient::send(Method::Get, m_fake.baseUrl() + "/catalogue", {}));
        ticker.stop();
        QObject::disconnect(hold);
        EXPECT_TRUE(held);
        RecordProperty(framing == Framing::Chunked ? "longestStallChunkedMs" : "longestStallLengthMs",
                       static_cast<int>(longestStall));
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, reply.body);
        EXPECT_LT(longestStall, 250) << "the event loop was held for " << longestStall << " ms";
        EXPECT_LT(clock.elapsed(), 60000);
    }
}

namespace {
// A TLS server whose certificate nobody trusts (self-signed for 127.0.0.1).
const char* untrustedKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgoM+xGtofjLLtQ3Sd
9uqhy0UATkQNZssYPtoc/o9VNGahRANCAATGAGI6aFf3QHAe78HOODRb+IIYy8nj
zOqynSStE8stxRrgvxzGFVufZE9xI8hO92jPu9GSoLyVTOAzWEqBshMx
-----END PRIVATE KEY-----
)";
const char* untrustedCert = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIURHmB+q2n0Q8N24mGne7vbbCAMgowCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNDE1MjgxMFoYDzIxMjYxMTIw
MTUyODEwWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAATGAGI6aFf3QHAe78HOODRb+IIYy8njzOqynSStE8stxRrgvxzGFVuf
ZE9xI8hO92jPu9GSoLyVTOAzWEqBshMxo2QwYjAdBgNVHQ4EFgQUmlD9s33wircS
QMCjlIbU/hUciaAwHwYDVR0jBBgwFoAUmlD9s33wircSQMCjlIbU/hUciaAwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IHrs2k8v6auyTAKkORBlPs2JgYLZNVrAo1v1WmZMmvBHAiEAqdwQz0XuzSSjItxv
kZ1ySH7BuWNCS977/vTPOchpVWA=
-----END CERTIFICATE-----
)";

class UntrustedTlsServer : public QTcpServer {
public:
    QByteArray received;

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setPrivateKey(QSslKey(QByteArray(untrustedKey), QSsl::Ec));
        socket->setLocalCertificate(QSslCertificate(QByteArray(untrustedCert)));
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { received += socket->readAll(); });
        socket->startServerEncryption();
    }
};
} // namespace

TEST_F(HttpClientTest, UntrustedCertificateIsRefusedBeforeAnythingIsSent) {
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    UntrustedTlsServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const std::string url = "https://127.0.0.1:" + std::to_string(server.serverPort()) + "/oauth/token";
    try {
        runTask(
            HttpClient::send(Method::Post, url, {{"Authorization", "Bearer secret-t"}}, std::string("x=1")));
        FAIL() << "an untrusted certificate must end the request";
    } catch (const HttpError& e) {
        EXPECT_EQ(std::string(e.what()), "Request failed: The certificate is self-signed, and untrusted");
    }
    EXPECT_TRUE(server.received.isEmpty()) << "no request bytes reach an untrusted peer";
}
