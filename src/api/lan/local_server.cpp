#include "api/lan/local_server.h"

#include "api/lan/lan_request_parser.h"
#include "helpers/installation.h"
#include "helpers/log.h"
#include "helpers/outside_json.h"
#include "helpers/sodium_init.h"
#include "helpers/speech.h"
#include "helpers/timers.h"

#include <QTcpSocket>

#include <sodium.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace {

// Per connection: its parser, and whether the request was handed on (then
// the request limit no longer applies) or refused (then what still arrives
// is dropped unread until the peer closes).
constexpr const char* kHandedOn = "lanHandedOn";
constexpr const char* kRefused = "lanRefused";

const char* reasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 501:
        return "Not Implemented";
    default:
        return "Internal Server Error";
    }
}

// A text member, its default when absent or null; anything else is refused.
std::string textMember(const Json& body, const char* name, const char* fallback) {
    auto it = body.find(name);
    if (it == body.end() || it->is_null())
        return fallback;
    if (!it->is_string())
        throw std::runtime_error(std::string("\"") + name + "\" is not a text");
    return it->get<std::string>();
}

// Request text as a console line may show it: no control characters.
std::string printable(std::string text) {
    if (text.size() > 200)
        text = text.substr(0, 200) + "…";
    return Log::printable(text);
}

} // namespace

LocalServer::Options& LocalServer::defaults() {
    static Options options;
    return options;
}

LocalServer::LocalServer(NotificationHelper& helper, QObject* parent)
    : LocalServer(helper, defaults(), parent) {}

LocalServer::LocalServer(NotificationHelper& helper, Options options, QObject* parent)
    : QObject(parent), m_helper(helper), m_options(std::move(options)) {
    connect(&m_server, &QTcpServer::newConnection, this, &LocalServer::onNewConnection);
}

LocalServer::~LocalServer() {
    // The sockets (closed ones waiting for deletion too) go with the server
    // member, after the list they would be taken out of.
    for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>())
        QObject::disconnect(socket, nullptr, this, nullptr);
}

int LocalServer::port() const {
    return m_server.isListening() ? m_server.serverPort() : m_options.port;
}

QCoro::Task<void> LocalServer::start() {
    m_key = Installation::notificationKey();
    if (!m_server.listen(m_options.address, m_options.port))
        throw std::runtime_error("cannot listen on " + m_options.address.toString().toStdString() + ":" +
                                 std::to_string(m_options.port) + ": " +
                                 m_server.errorString().toStdString());
    if (m_key.empty())
        Log::line("⚠️ LAN notifications are open to every machine on the network: no notification_key "
                  "is set in installation.json");
    const std::string address = NetworkHelper::getLocalIp(m_options.interfaces);
    Log::line("✅ Server running on http://" + address + ":" + std::to_string(m_server.serverPort()));
    co_return;
}

void LocalServer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        const QHostAddress peer = socket->peerAddress();
        if (!makeRoomFor(peer)) {
            socket->abort();
            socket->deleteLater();
            logThrottled("LAN connection from " + peer.toString().toStdString() +
                         " refused: too many requests under way");
            continue;
        }
        auto parser = std::make_shared<LanRequestParser>();
        m_open.push_back(Open{socket, peer, parser});
        connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket,
                [this, socket, parser] { onReadyRead(socket, parser); });
        Timers::singleShot(Timers::durations().lanRequestLineMs, socket, [this, socket, parser] {
            // A terminal sends its whole head at once; one still sending
            // headers this late is noise holding a place.
            if (parser->stage() != LanRequestParser::Stage::head)
                return;
            logThrottled("LAN connection from " + socket->peerAddress().toString().toStdString() +
                         " closed: request headers incomplete after " +
                         std::to_string(Timers::durations().lanRequestLineMs / 1000) + " s");
            close(socket);
        });
        Timers::singleShot(Timers::durations().lanRequestMs, socket, [this, socket] {
            if (socket->property(kHandedOn).toBool())
                return;
            if (!socket->property(kRefused).toBool())
                Log::line("LAN request from " + socket->peerAddress().toString().toStdString() +
                          " dropped: incomplete after " +
                          std::to_string(Timers::durations().lanRequestMs / 1000) + " s");
            close(socket);
        });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket, parser);
    }
}

bool LocalServer::makeRoomFor(const QHostAddress& peer) {
    // Only a request being handled is kept: one still arriving may be a
    // drip that never ends, while a terminal that retries sends its whole
    // request at once and is handled before many newer ones come.
    const auto idle = [](const Open& open) { return !open.socket->property(kHandedOn).toBool(); };
    const auto fromPeer = [&peer](const Open& open) { return open.peer == peer; };
    const auto closeOldest = [&](const auto& among) {
        const auto it = std::find_if(m_open.begin(), m_open.end(),
                                     [&](const Open& open) { return among(open) && idle(open); });
        if (it == m_open.end())
            return false;
        logThrottled("LAN connection from " + it->peer.toString().toStdString() +
                     " closed to make room for another");
        close(it->socket);
        return true;
    };
    if (std::count_if(m_open.begin(), m_open.end(), fromPeer) >= maxConnectionsPerPeer &&
        !closeOldest(fromPeer))
        return false;
    if (static_cast<int>(m_open.size()) >= maxConnections && !closeOldest([](const Open&) { return true; }))
        return false;
    return true;
}

void LocalServer::close(QTcpSocket* socket) {
    forget(socket);
    socket->abort();
    socket->deleteLater();
}

void LocalServer::forget(QTcpSocket* socket) {
    m_open.erase(std::remove_if(m_open.begin(), m_open.end(),
                                [socket](const Open& open) { return open.socket == socket; }),
                 m_open.end());
}

void LocalServer::logThrottled(const std::string& line) {
    // A flood would otherwise write a line per connection.
    const auto now = std::chrono::steady_clock::now();
    if (m_lastThrottledLog && now - *m_lastThrottledLog < std::chrono::seconds(1)) {
        ++m_unloggedLines;
        return;
    }
    Log::line(m_unloggedLines == 0 ? line
                                   : line + " (and " + std::to_string(m_unloggedLines) +
                                         " more such lines in the last second)");
    m_unloggedLines = 0;
    m_lastThrottledLog = now;
}

void LocalServer::onReadyRead(QTcpSocket* socket, const std::shared_ptr<LanRequestParser>& parser) {
    if (socket->property(kHandedOn).toBool() || socket->property(kRefused).toBool()) {
        socket->skip(socket->bytesAvailable());
        return;
    }
    LanRequestParser::Stage stage = parser->stage();
    // Read in bounded pieces so a refused body is never taken in whole.
    while (socket->bytesAvailable() > 0 &&
           (stage == LanRequestParser::Stage::head || stage == LanRequestParser::Stage::body)) {
        const QByteArray piece = socket->read(16 * 1024);
        stage = parser->feed(std::string_view(piece.constData(), static_cast<size_t>(piece.size())));
    }
    if (stage == LanRequestParser::Stage::head || stage == LanRequestParser::Stage::body)
        return;
    dispatch(socket, *parser);
}

void LocalServer::dispatch(QTcpSocket* socket, const LanRequestParser& parser) {
    const bool failed = parser.stage() == LanRequestParser::Stage::failed;
    if (failed && !parser.headRead()) {
        answer(socket, parser.failureStatus(), reasonOf(parser.failureStatus()), "(unreadable request)");
        return;
    }
    const std::string what = parser.method() + " " + printable(parser.target());
    std::string path = parser.target();
    if (auto query = path.find('?'); query != std::string::npos)
        path.resize(query);
    if (parser.method() != "POST" || path != "/receive") {
        answer(socket, 404, "Not Found", what);
        return;
    }
    if (!m_key.empty() && !keyMatches(parser.header(keyHeader).value_or(std::string()))) {
        answer(socket, 403, "Forbidden", what);
        return;
    }
    if (failed) {
        answer(socket, parser.failureStatus(), reasonOf(parser.failureStatus()), what);
        return;
    }
    socket->setProperty(kHandedOn, true);
    handle(socket, parser.body(), what);
}

QCoro::Task<void> LocalServer::handle(QPointer<QTcpSocket> socket, std::string body, std::string what) {
    QPointer<LocalServer> self(this);
    int status = 200;
    std::string text = "✅ Notification shown";
    try {
        const Json parsed = JsonUtil::parseOutside(body);
        if (!parsed.is_object())
            throw std::runtime_error("the body is not a JSON object");
        const std::string title = textMember(parsed, "title", "New Message");
        const std::string message = textMember(parsed, "message", "You received a message");
        QCoro::Task<void> showing = m_helper.showNotification(message, title);
        co_await std::move(showing);
        try {
            // Named, not temporaries of the co_await: GCC 12 destroys those twice.
            const SpeechOptions options;
            QCoro::Task<void> speaking = Speech::instance().speak(message, options);
            co_await std::move(speaking);
        } catch (const std::exception& e) {
            Log::line(std::string("⚠️ The notification is not spoken: ") + e.what());
        }
    } catch (const std::exception& e) {
        Log::line(std::string("❌ LAN notification not shown: ") + e.what());
        status = 500;
        text = "Internal Server Error";
    }
    if (self && socket)
        answer(socket, status, text, what);
}

bool LocalServer::keyMatches(const std::string& given) const {
    // Compared as digests so the time taken tells nothing of the key,
    // its length included.
    ensureSodium();
    unsigned char expected[crypto_generichash_BYTES];
    unsigned char offered[crypto_generichash_BYTES];
    crypto_generichash(expected, sizeof expected, reinterpret_cast<const unsigned char*>(m_key.data()),
                       m_key.size(), nullptr, 0);
    crypto_generichash(offered, sizeof offered, reinterpret_cast<const unsigned char*>(given.data()),
                       given.size(), nullptr, 0);
    return sodium_memcmp(expected, offered, sizeof expected) == 0;
}

void LocalServer::answer(QTcpSocket* socket, int status, const std::string& text, const std::string& what) {
    if (status != 200)
        socket->setProperty(kRefused, true);
    std::string response = "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) + "\r\n";
    response += "Content-Type: text/plain; charset=utf-8\r\n";
    response += "Content-Length: " + std::to_string(text.size()) + "\r\n";
    response += "Connection: close\r\n\r\n" + text;
    socket->write(response.data(), static_cast<qint64>(response.size()));
    Log::line("LAN " + socket->peerAddress().toString().toStdString() + " " + what + " → " +
              std::to_string(status));
    if (status == 200) {
        socket->disconnectFromHost();
        return;
    }
    // A refused request may still be arriving: closing now would reset the
    // connection and lose the answer. Our side of the stream ends once the
    // answer is out; what the peer still sends is dropped unread (see
    // onReadyRead) until it closes or the request limit ends the connection.
    const auto endOurSide = [socket] {
        if (socket->bytesToWrite() == 0 && socket->socketDescriptor() != -1)
            ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
    };
    socket->flush();
    if (socket->bytesToWrite() == 0)
        endOurSide();
    else
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, endOurSide);
}
