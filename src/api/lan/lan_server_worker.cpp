#include "api/lan/lan_server_worker.h"

#include "helpers/log.h"
#include "helpers/sodium_init.h"

#include <QTcpSocket>

#include <linux/sockios.h>
#include <sodium.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <tuple>

namespace {

// The last request id given, by any server of the process.
std::atomic<quint64> lastRequestId{0};

// Whether the peer closed (or reset) the connection before we looked at it.
bool peerHasGone(QTcpSocket* socket) {
    char byte = 0;
    const ssize_t n = ::recv(static_cast<int>(socket->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

// Whether some of what was written to the connection has not reached its
// peer yet: still in Qt's buffer, or in the system's unsent or unacknowledged.
bool writePending(QTcpSocket* socket) {
    if (socket->bytesToWrite() > 0)
        return true;
    int queued = 0;
    return ::ioctl(static_cast<int>(socket->socketDescriptor()), SIOCOUTQ, &queued) == 0 && queued > 0;
}

bool unfinished(LanRequestParser::Stage stage) {
    return stage == LanRequestParser::Stage::head || stage == LanRequestParser::Stage::body;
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
    case 503:
        return "Service Unavailable";
    default:
        return "Internal Server Error";
    }
}

// Request text as a console line may show it: no control characters.
std::string printable(std::string text) {
    if (text.size() > 200)
        text = text.substr(0, 200) + "…";
    return Log::printable(text);
}

} // namespace

LanServerWorker::LanServerWorker(std::string key, Limits limits, TimeSource now, HandOff handOff,
                                 GiveUp giveUp, Gauges& gauges)
    : m_key(std::move(key)), m_limits(limits), m_now(std::move(now)), m_handOff(std::move(handOff)),
      m_giveUp(std::move(giveUp)), m_gauges(gauges), m_sweep(this) {
    m_server.setMaxPendingConnections(acceptBatch);
    m_server.setListenBacklogSize(backlog);
    connect(&m_server, &QTcpServer::newConnection, this, &LanServerWorker::onNewConnection);
    connect(&m_sweep, &QTimer::timeout, this, &LanServerWorker::sweep);
    // Out of file handles (or another accept failure) the server stops
    // accepting; it must take connections again once the flood has passed.
    connect(&m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        logThrottled("LAN connections not accepted for a moment: " + m_server.errorString().toStdString());
        if (m_acceptPaused)
            return;
        m_acceptPaused = true;
        QTimer::singleShot(m_limits.acceptPauseMs, this, [this] {
            m_acceptPaused = false;
            m_server.resumeAccepting();
        });
    });
}

LanServerWorker::~LanServerWorker() {
    // The sockets (closed ones waiting for deletion too) go with the server
    // member, after the list they would be taken out of.
    for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>())
        QObject::disconnect(socket, nullptr, this, nullptr);
    m_gauges.open = 0;
    m_gauges.handedOn = 0;
    m_gauges.sweeping = false;
}

std::optional<std::string> LanServerWorker::listen(const QHostAddress& address, quint16 port) {
    if (m_server.listen(address, port))
        return std::nullopt;
    return m_server.errorString().toStdString();
}

void LanServerWorker::onNewConnection() {
    // Qt's accepting stops once acceptBatch connections wait to be taken;
    // they are taken on the next turn of the event loop, after what else waits.
    if (m_takeQueued)
        return;
    m_takeQueued = true;
    QMetaObject::invokeMethod(this, &LanServerWorker::takePending, Qt::QueuedConnection);
}

void LanServerWorker::takePending() {
    m_takeQueued = false;
    readWaiting();
    while (QTcpSocket* socket = m_server.nextPendingConnection())
        admit(socket);
}

void LanServerWorker::admit(QTcpSocket* socket) {
    if (peerHasGone(socket)) {
        // Connected and closed again at once: nothing to answer, and it
        // must not push out a connection that has a request coming.
        socket->abort();
        delete socket;
        return;
    }
    const QHostAddress peer = socket->peerAddress();
    if (!makeRoomFor(peer)) {
        socket->abort();
        delete socket;
        logThrottled("LAN connection from " + peer.toString().toStdString() +
                     " refused: too many requests under way");
        return;
    }
    const auto now = m_now();
    m_open.push_back(Open{socket, peer, std::make_unique<LanRequestParser>(), Stage::reading, now,
                          now + std::chrono::milliseconds(m_limits.requestLineMs),
                          now + std::chrono::milliseconds(m_limits.requestMs)});
    countOpen();
    connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        forget(socket);
        socket->deleteLater();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    startSweep();
    // A terminal's request often came with its connection.
    readRequest(socket, true);
}

LanServerWorker::Open* LanServerWorker::find(QTcpSocket* socket) {
    const auto it = std::find_if(m_open.begin(), m_open.end(),
                                 [socket](const Open& open) { return open.socket == socket; });
    return it == m_open.end() ? nullptr : &*it;
}

void LanServerWorker::countOpen() {
    m_gauges.open = static_cast<int>(m_open.size());
}

void LanServerWorker::startSweep() {
    if (m_sweep.isActive())
        return;
    m_sweep.start(m_limits.sweepMs);
    m_gauges.sweeping = true;
}

void LanServerWorker::sweep() {
    const auto now = m_now();
    // A handling that never ends (a toast or a speech that never comes back)
    // must not keep later calls out for good. Its connection, when still
    // open, is told it failed; an answer that comes after is dropped.
    std::vector<quint64> overdue;
    for (const HandedOn& handedOn : m_handedOn)
        if (now >= handedOn.deadline)
            overdue.push_back(handedOn.id);
    for (quint64 id : overdue) {
        std::erase_if(m_handedOn, [id](const HandedOn& handedOn) { return handedOn.id == id; });
        const auto it = std::find_if(m_open.begin(), m_open.end(), [id](const Open& open) {
            return open.stage == Stage::handedOn && open.requestId == id;
        });
        logThrottled("LAN request " + std::to_string(id) + " not answered within " +
                     std::to_string(m_limits.handlingMs / 1000) + " s: its place is freed");
        if (it != m_open.end())
            answer(it->socket, 500, "Internal Server Error", "(handling not finished)");
        m_giveUp(id);
    }
    if (!overdue.empty())
        countHandedOn();
    std::vector<QTcpSocket*> expired;
    for (const Open& open : m_open) {
        if (open.stage == Stage::reading && open.parser->stage() == LanRequestParser::Stage::head &&
            now >= open.headDeadline) {
            // A terminal sends its whole head at once; one still sending
            // headers this late is noise holding a place.
            logThrottled("LAN connection from " + open.peer.toString().toStdString() +
                         " closed: request headers incomplete after " +
                         std::to_string(m_limits.requestLineMs / 1000) + " s");
            expired.push_back(open.socket);
        } else if (open.stage != Stage::handedOn && now >= open.requestDeadline) {
            if (open.stage == Stage::reading)
                Log::line("LAN request from " + open.peer.toString().toStdString() +
                          " dropped: incomplete after " + std::to_string(m_limits.requestMs / 1000) + " s");
            expired.push_back(open.socket);
        }
    }
    for (QTcpSocket* socket : expired)
        close(socket);
    if (m_open.empty() && m_handedOn.empty()) {
        m_sweep.stop();
        m_gauges.sweeping = false;
    }
}

bool LanServerWorker::roomToHandOn(const QHostAddress& peer) const {
    if (static_cast<int>(m_handedOn.size()) >= maxHandedOn)
        return false;
    const auto fromPeer = std::count_if(m_handedOn.begin(), m_handedOn.end(),
                                        [&peer](const HandedOn& handedOn) { return handedOn.peer == peer; });
    return fromPeer < maxHandedOnPerPeer;
}

void LanServerWorker::countHandedOn() {
    m_gauges.handedOn = static_cast<int>(m_handedOn.size());
}

void LanServerWorker::readWaiting() {
    std::vector<QTcpSocket*> reading;
    for (const Open& open : m_open)
        if (open.stage == Stage::reading)
            reading.push_back(open.socket);
    for (QTcpSocket* socket : reading)
        readRequest(socket, true);
    // A peer that left with its request unfinished can never finish it.
    std::vector<QTcpSocket*> gone;
    for (const Open& open : m_open)
        if (open.gone && open.stage == Stage::reading)
            gone.push_back(open.socket);
    for (QTcpSocket* socket : gone)
        close(socket);
}

bool LanServerWorker::makeRoomFor(const QHostAddress& peer) {
    // Which connection goes first: an answered one waiting for its peer to
    // close, or one silent past its moment to speak; then one whose request
    // is still arriving (it may be a drip that never ends) or whose refusal
    // is still on its way out (closing it would lose the answer); only then a
    // newcomer that has said nothing yet, as its request may be on its way.
    // A request being handled is never closed. Among equals, one from an
    // address whose connections lately left without a word goes (so a flood
    // of silent connections cannot push out a terminal that has yet to
    // speak), then the one from the address holding the most, then the
    // oldest.
    enum Rank { kept = 0, newcomer = 1, arriving = 2, idle = 3 };
    const auto now = m_now();
    const auto rankOf = [&](const Open& open) {
        if (open.stage == Stage::handedOn)
            return kept;
        if (open.gone)
            return idle;
        if (open.stage == Stage::refused)
            return writePending(open.socket) ? arriving : idle;
        if (open.heard)
            return arriving;
        return now - open.accepted >= std::chrono::milliseconds(m_limits.settleMs) ? idle : newcomer;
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
    // At the total cap, the address holding the most breaks a tie within a
    // rank, so machines that each hold a few (a drip from many addresses)
    // cannot push out a terminal that holds one.
    while (static_cast<int>(m_open.size()) >= maxConnections) {
        const Open* chosen = nullptr;
        std::tuple<int, bool, int> chosenRank{kept, false, 0};
        for (const Open& open : m_open) {
            const int rank = rankOf(open);
            if (rank == kept)
                continue;
            const std::tuple<int, bool, int> ranked{rank, silentLately(open.peer, now),
                                                    held(open.peer) + (open.peer == peer ? 1 : 0)};
            if (!chosen || ranked > chosenRank) {
                chosen = &open;
                chosenRank = ranked;
            }
        }
        if (!chosen)
            return false;
        if (std::get<0>(chosenRank) != newcomer) {
            closeOne(*chosen);
            return true;
        }
        // A newcomer's request may have come since the last read: read it
        // first, and choose again when it has.
        QTcpSocket* socket = chosen->socket;
        readRequest(socket, true);
        const Open* again = find(socket);
        if (again && rankOf(*again) == newcomer) {
            closeOne(*again);
            return true;
        }
    }
    return true;
}

void LanServerWorker::close(QTcpSocket* socket) {
    if (const Open* open = find(socket); open && !open->heard)
        markSilent(open->peer, m_now());
    forget(socket);
    socket->abort();
    socket->deleteLater();
}

void LanServerWorker::forget(QTcpSocket* socket) {
    m_open.erase(std::remove_if(m_open.begin(), m_open.end(),
                                [socket](const Open& open) { return open.socket == socket; }),
                 m_open.end());
    countOpen();
}

void LanServerWorker::markSilent(const QHostAddress& peer, SteadyClock::time_point now) {
    if (m_silent.size() >= silentAddresses) {
        m_silent.removeIf([&](const auto& entry) { return now - entry.value() >= silentMemory; });
        // Still full: a flood from more addresses than that; starting afresh
        // keeps each mark cheap.
        if (m_silent.size() >= silentAddresses)
            m_silent.clear();
    }
    m_silent.insert(peer, now);
}

bool LanServerWorker::silentLately(const QHostAddress& peer, SteadyClock::time_point now) const {
    const auto it = m_silent.constFind(peer);
    return it != m_silent.constEnd() && now - it.value() < silentMemory;
}

void LanServerWorker::logThrottled(const std::string& line) {
    // A flood would otherwise write a line per connection.
    const auto now = SteadyClock::now();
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

void LanServerWorker::onReadyRead(QTcpSocket* socket) {
    readRequest(socket, false);
}

void LanServerWorker::readRequest(QTcpSocket* socket, bool fromSystem) {
    Open* open = find(socket);
    if (!open || open->stage != Stage::reading) {
        socket->skip(socket->bytesAvailable());
        return;
    }
    LanRequestParser& parser = *open->parser;
    LanRequestParser::Stage stage = parser.stage();
    // Read in bounded pieces so a refused body is never taken in whole. The
    // socket's own buffer first: its bytes came before those still waiting.
    while (socket->bytesAvailable() > 0 && unfinished(stage)) {
        open->heard = true;
        const QByteArray piece = socket->read(16 * 1024);
        stage = parser.feed(std::string_view(piece.constData(), static_cast<size_t>(piece.size())));
    }
    if (fromSystem && socket->bytesAvailable() == 0) {
        char piece[16 * 1024];
        while (unfinished(stage)) {
            const ssize_t n =
                ::recv(static_cast<int>(socket->socketDescriptor()), piece, sizeof piece, MSG_DONTWAIT);
            if (n > 0) {
                open->heard = true;
                stage = parser.feed(std::string_view(piece, static_cast<size_t>(n)));
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                open->gone = true;
            break;
        }
    }
    if (unfinished(stage))
        return;
    dispatch(*open);
}

void LanServerWorker::dispatch(Open& open) {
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
    // Checked only now: a request that is refused anyway must not take the
    // place of one that would be shown.
    if (!roomToHandOn(open.peer)) {
        answer(socket, 503, "Service Unavailable", what);
        return;
    }
    m_silent.remove(open.peer);
    open.stage = Stage::handedOn;
    open.requestId = ++lastRequestId;
    m_handedOn.push_back(
        HandedOn{open.requestId, open.peer, m_now() + std::chrono::milliseconds(m_limits.handlingMs)});
    countHandedOn();
    startSweep();
    m_handOff(open.requestId, parser.body(), what);
}

void LanServerWorker::answerHandedOn(quint64 id, int status, const std::string& text,
                                     const std::string& what) {
    // Past its limit its place was freed and its connection told: too late.
    if (std::erase_if(m_handedOn, [id](const HandedOn& handedOn) { return handedOn.id == id; }) == 0)
        return;
    countHandedOn();
    const auto it = std::find_if(m_open.begin(), m_open.end(), [id](const Open& open) {
        return open.stage == Stage::handedOn && open.requestId == id;
    });
    // Its peer has gone (or the connection was closed): nobody to answer.
    if (it != m_open.end())
        answer(it->socket, status, text, what);
}

bool LanServerWorker::keyMatches(const std::string& given) const {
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

void LanServerWorker::answer(QTcpSocket* socket, int status, const std::string& text,
                             const std::string& what) {
    if (Open* open = find(socket); open && status != 200) {
        // A refused connection holds its place only until the request limit,
        // counted from the answer when its handling took longer.
        if (open->stage == Stage::handedOn)
            open->requestDeadline = m_now() + std::chrono::milliseconds(m_limits.requestMs);
        open->stage = Stage::refused;
    }
    std::string response = "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) + "\r\n";
    response += "Content-Type: text/plain; charset=utf-8\r\n";
    response += "Content-Length: " + std::to_string(text.size()) + "\r\n";
    if (status == 503)
        response += "Retry-After: " + std::to_string(retryAfterSeconds) + "\r\n";
    response += "Connection: close\r\n\r\n" + text;
    socket->write(response.data(), static_cast<qint64>(response.size()));
    const std::string line =
        "LAN " + socket->peerAddress().toString().toStdString() + " " + what + " → " + std::to_string(status);
    // A machine sending bad requests as fast as it can must not fill the
    // console (nor hold its lock, which the window's thread shares).
    if (status == 200)
        Log::line(line);
    else
        logThrottled(line);
    if (status == 200) {
        socket->disconnectFromHost();
        return;
    }
    // A refused request may still be arriving: closing now would reset the
    // connection and lose the answer. Our side of the stream ends once the
    // answer is out; what the peer still sends is dropped unread (see
    // readRequest) until it closes or the sweep ends the connection.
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
