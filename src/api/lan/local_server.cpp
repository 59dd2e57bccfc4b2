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
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace {

// Whether the peer closed (or reset) the connection before we looked at it.
bool peerHasGone(QTcpSocket* socket) {
    char byte = 0;
    const ssize_t n = ::recv(static_cast<int>(socket->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

// Whether bytes of the peer wait in the kernel, not yet read by the socket.
bool peerHasSent(QTcpSocket* socket) {
    char byte = 0;
    return ::recv(static_cast<int>(socket->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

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
    : QObject(parent), m_helper(helper), m_options(std::move(options)), m_sweep(this) {
    connect(&m_server, &QTcpServer::newConnection, this, &LocalServer::onNewConnection);
    connect(&m_sweep, &QTimer::timeout, this, &LocalServer::sweep);
    // Out of file handles (or another accept failure) the server stops
    // accepting; it must take connections again once the flood has passed.
    connect(&m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        logThrottled("LAN connections not accepted for a moment: " + m_server.errorString().toStdString());
        if (m_acceptPaused)
            return;
        m_acceptPaused = true;
        Timers::singleShot(acceptPauseMs, this, [this] {
            m_acceptPaused = false;
            m_server.resumeAccepting();
        });
    });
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
        if (peerHasGone(socket)) {
            // Connected and closed again at once: nothing to answer, and it
            // must not push out a connection that has a request coming.
            socket->abort();
            delete socket;
            continue;
        }
        const QHostAddress peer = socket->peerAddress();
        if (!makeRoomFor(peer)) {
            socket->abort();
            delete socket;
            logThrottled("LAN connection from " + peer.toString().toStdString() +
                         " refused: too many requests under way");
            continue;
        }
        const auto now = Clock::now();
        m_open.push_back(Open{socket, peer, std::make_unique<LanRequestParser>(), Stage::reading, now,
                              now + std::chrono::milliseconds(Timers::durations().lanRequestLineMs),
                              now + std::chrono::milliseconds(Timers::durations().lanRequestMs)});
        connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            forget(socket);
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        if (!m_sweep.isActive())
            m_sweep.start(sweepMs);
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

LocalServer::Open* LocalServer::find(QTcpSocket* socket) {
    const auto it = std::find_if(m_open.begin(), m_open.end(),
                                 [socket](const Open& open) { return open.socket == socket; });
    return it == m_open.end() ? nullptr : &*it;
}

void LocalServer::sweep() {
    const auto now = Clock::now();
    std::vector<QTcpSocket*> expired;
    for (const Open& open : m_open) {
        if (open.stage == Stage::reading && open.parser->stage() == LanRequestParser::Stage::head &&
            now >= open.headDeadline) {
            // A terminal sends its whole head at once; one still sending
            // headers this late is noise holding a place.
            logThrottled("LAN connection from " + open.peer.toString().toStdString() +
                         " closed: request headers incomplete after " +
                         std::to_string(Timers::durations().lanRequestLineMs / 1000) + " s");
            expired.push_back(open.socket);
        } else if (open.stage != Stage::handedOn && now >= open.requestDeadline) {
            if (open.stage == Stage::reading)
                Log::line("LAN request from " + open.peer.toString().toStdString() +
                          " dropped: incomplete after " +
                          std::to_string(Timers::durations().lanRequestMs / 1000) + " s");
            expired.push_back(open.socket);
        }
    }
    for (QTcpSocket* socket : expired)
        close(socket);
    if (m_open.empty())
        m_sweep.stop();
}

bool LocalServer::makeRoomFor(const QHostAddress& peer) {
    // Which connection goes first: an answered one waiting for its peer to
    // close, or one silent past its moment to speak; then one whose request
    // is still arriving (it may be a drip that never ends); only then a
    // newcomer that has said nothing yet, as its request may be on its way.
    // A request being handled is never closed. Among equals, the oldest goes.
    enum Rank { kept = 0, newcomer = 1, arriving = 2, idle = 3 };
    const auto now = Clock::now();
    const auto rankOf = [&](const Open& open) {
        if (open.stage == Stage::handedOn)
            return kept;
        if (open.stage == Stage::refused)
            return idle;
        if (open.heard || open.socket->bytesAvailable() > 0 || peerHasSent(open.socket))
            return arriving;
        return now - open.accepted >= std::chrono::milliseconds(settleMs) ? idle : newcomer;
    };
    const auto held = [this](const QHostAddress& address) {
        return static_cast<int>(std::count_if(m_open.begin(), m_open.end(),
                                              [&](const Open& open) { return open.peer == address; }));
    };
    const auto closeOne = [this](const Open& open) {
        logThrottled("LAN connection from " + open.peer.toString().toStdString() +
                     " closed to make room for another");
        close(open.socket);
    };
    if (held(peer) >= maxConnectionsPerPeer) {
        const Open* chosen = nullptr;
        int chosenRank = kept;
        for (const Open& open : m_open) {
            if (open.peer != peer)
                continue;
            if (const int rank = rankOf(open); rank > chosenRank) {
                chosen = &open;
                chosenRank = rank;
            }
        }
        if (!chosen)
            return false;
        closeOne(*chosen);
    }
    if (static_cast<int>(m_open.size()) < maxConnections)
        return true;
    // Then the place is taken from the address holding the most, so machines
    // that each hold a few (a drip from many addresses) cannot push out a
    // terminal that holds one.
    const Open* chosen = nullptr;
    std::pair<int, int> chosenRank{kept, 0};
    for (const Open& open : m_open) {
        const int rank = rankOf(open);
        if (rank == kept)
            continue;
        const std::pair<int, int> ranked{rank, held(open.peer) + (open.peer == peer ? 1 : 0)};
        if (!chosen || ranked > chosenRank) {
            chosen = &open;
            chosenRank = ranked;
        }
    }
    if (!chosen)
        return false;
    closeOne(*chosen);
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

void LocalServer::onReadyRead(QTcpSocket* socket) {
    Open* open = find(socket);
    if (!open || open->stage != Stage::reading) {
        socket->skip(socket->bytesAvailable());
        return;
    }
    LanRequestParser& parser = *open->parser;
    if (socket->bytesAvailable() > 0)
        open->heard = true;
    LanRequestParser::Stage stage = parser.stage();
    // Read in bounded pieces so a refused body is never taken in whole.
    while (socket->bytesAvailable() > 0 &&
           (stage == LanRequestParser::Stage::head || stage == LanRequestParser::Stage::body)) {
        const QByteArray piece = socket->read(16 * 1024);
        stage = parser.feed(std::string_view(piece.constData(), static_cast<size_t>(piece.size())));
    }
    if (stage == LanRequestParser::Stage::head || stage == LanRequestParser::Stage::body)
        return;
    dispatch(*open);
}

void LocalServer::dispatch(Open& open) {
    QTcpSocket* socket = open.socket;
    const LanRequestParser& parser = *open.parser;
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
    open.stage = Stage::handedOn;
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
    if (Open* open = find(socket); open && status != 200) {
        // A refused connection holds its place only until the request limit,
        // counted from the answer when its handling took longer.
        if (open->stage == Stage::handedOn)
            open->requestDeadline =
                Clock::now() + std::chrono::milliseconds(Timers::durations().lanRequestMs);
        open->stage = Stage::refused;
    }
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
    // onReadyRead) until it closes or the sweep ends the connection.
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
