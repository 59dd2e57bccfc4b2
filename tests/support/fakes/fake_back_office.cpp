/*
 * Serves HTTP on a local port from an event loop: bytes are gathered for each connection, cut into
 * requests, recorded, and answered by a matching script or else by the demo answer. A reply can
 * also hang, come late, be dropped, or arrive in pieces, paced by a timer or written by a separate
 * thread. FakeBackOfficeOnThread runs the same server in a second thread and copies its requests
 * under a mutex, so a test that blocks its own thread can still count them and wait for them.
 */
#include "fake_back_office.h"

#include <QTcpSocket>
#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A '%' without two hex digits after it stays as it is, and '+' becomes a blank: "a%20b+c" gives
// "a b c", while "100%" is unchanged.
std::string percentDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Splits first and decodes afterwards, so an encoded %26 or %3D stays inside its value. Order and
// duplicates are kept; "a=1&b" gives a with "1" and b with an empty value.
FakeHeaders splitPairs(std::string_view text) {
    FakeHeaders out;
    size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view item = text.substr(start, end - start);
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos)
            out.emplace_back(percentDecode(item), "");
        else
            out.emplace_back(percentDecode(item.substr(0, eq)), percentDecode(item.substr(eq + 1)));
        start = end + 1;
        if (end == text.size())
            break;
    }
    return out;
}

const char* reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

// Names match in either case, and the first of several equal headers wins.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    const std::string wanted = lower(name);
    for (const auto& [n, v] : headers)
        if (lower(n) == wanted)
            return v;
    return std::nullopt;
}

// Drops the transport headers listed here and gives the other names in lower case, in the order
// received, so that a test can compare the whole list.
FakeHeaders RecordedRequest::appHeaders() const {
    static const std::vector<std::string> transport = {
        "host", "content-length", "connection", "accept-encoding", "accept-language", "user-agent"};
    FakeHeaders out;
    for (const auto& [n, v] : headers) {
        const std::string name = lower(n);
        if (std::find(transport.begin(), transport.end(), name) == transport.end())
            out.emplace_back(name, v);
    }
    return out;
}

FakeHeaders RecordedRequest::queryItems() const {
    return splitPairs(query);
}

FakeHeaders RecordedRequest::formFields() const {
    return splitPairs(body);
}

Json RecordedRequest::json() const {
    return Json::parse(body);
}

FakeReply FakeReply::json(int status, const Json& body) {
    FakeReply r;
    r.status = status;
    r.body = body.dump();
    return r;
}

FakeReply FakeReply::text(int status, std::string body, std::string contentType) {
    FakeReply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

FakeReply FakeReply::empty(int status) {
    FakeReply r;
    r.status = status;
    // With no content type, send() leaves the Content-Type header out.
    r.contentType.clear();
    return r;
}

FakeReply FakeReply::hanging() {
    FakeReply r;
    r.hang = true;
    return r;
}

// Depth 2 gives {"data":[[]],"x":1}; the member after the arrays shows whether a reader got past
// them.
FakeReply FakeReply::nested(int status, int depth) {
    FakeReply r;
    r.status = status;
    r.body = "{\"data\":" + std::string(static_cast<size_t>(depth), '[') +
             std::string(static_cast<size_t>(depth), ']') + ",\"x\":1}";
    return r;
}

FakeReply FakeReply::latin1(int status, const Json& body, bool declared) {
    // UTF-8 to ISO-8859-1: code points up to U+00FF keep their value.
    const std::string utf8 = body.dump();
    std::string bytes;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            // C2 and C3 lead the two-byte forms of U+0080 to U+00FF. Two bits of the lead and six
            // of the next byte make the code: C3 A9 gives (3 << 6) | 0x29 = E9.
            bytes += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            // Latin-1 has no such character, so one '?' stands for the whole sequence and its
            // continuation bytes are skipped.
            bytes += '?';
            while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80)
                ++i;
        }
    }
    // Undeclared, the bytes are still Latin-1; only the header does not say so.
    return text(status, std::move(bytes),
                declared ? "application/json; charset=ISO-8859-1" : "application/json");
}

FakeBackOffice::FakeBackOffice(QObject* parent) : QObject(parent), m_data(demoData()) {
    connect(&m_server, &QTcpServer::newConnection, this, &FakeBackOffice::onNewConnection);
}

FakeBackOffice::~FakeBackOffice() {
    // The drip threads read this flag and use this object, so they are joined before anything else
    // is taken down.
    m_stopping = true;
    for (std::thread& drip : m_drips)
        drip.join();
    m_server.close();
    for (auto& [socket, buffer] : m_buffers) {
        // Disconnected first, because abort() can emit disconnected, and that handler would erase
        // from m_buffers while this loop walks it.
        socket->disconnect(this);
        socket->abort();
    }
}

bool FakeBackOffice::listen(quint16 port) {
    return m_server.listen(QHostAddress::LocalHost, port);
}

quint16 FakeBackOffice::port() const {
    return m_server.serverPort();
}

std::string FakeBackOffice::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port());
}

void FakeBackOffice::script(const std::string& method, const std::string& pathOrTarget, FakeReply reply) {
    // The handler keeps a copy of the reply and gives it to each matching request until the script
    // is replaced or cleared.
    script(method, pathOrTarget, [reply](const RecordedRequest&) { return reply; });
}

void FakeBackOffice::script(const std::string& method, const std::string& pathOrTarget, Handler handler) {
    m_scripts[{method, pathOrTarget}] = std::move(handler);
}

void FakeBackOffice::clearScripts() {
    m_scripts.clear();
}

std::vector<RecordedRequest> FakeBackOffice::requestsTo(const std::string& path) const {
    std::vector<RecordedRequest> out;
    std::copy_if(m_requests.begin(), m_requests.end(), std::back_inserter(out),
                 [&](const RecordedRequest& r) { return r.path == path; });
    return out;
}

void FakeBackOffice::onNewConnection() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_buffers[socket] = {};
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.erase(socket);
            // Deleted later, because the socket is still emitting the signal that led here.
            socket->deleteLater();
        });
    }
}

void FakeBackOffice::onReadyRead(QTcpSocket* socket) {
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end())
        return;
    std::string& buffer = it->second;
    buffer += socket->readAll().toStdString();
    // TCP keeps no borders between messages: a request may come in parts, or several in one read.
    // Whole ones are taken off the front, and an incomplete rest waits in the buffer for the next
    // readyRead.
    for (;;) {
        const size_t headEnd = buffer.find("\r\n\r\n");
        if (headEnd == std::string::npos)
            return;
        RecordedRequest request;
        const std::string head = buffer.substr(0, headEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t sp1 = requestLine.find(' ');
        const size_t sp2 = requestLine.rfind(' ');
        request.method = requestLine.substr(0, sp1);
        // The target lies between the first and the last blank: "GET /a?x=1 HTTP/1.1" gives the
        // target "/a?x=1", the path "/a" and the query "x=1".
        request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        const size_t q = request.target.find('?');
        request.path = request.target.substr(0, q);
        request.query = q == std::string::npos ? std::string() : request.target.substr(q + 1);
        size_t contentLength = 0;
        // lineEnd is the line break before the header to be read, hence the steps of 2. After the
        // last header it is npos, which ends the loop.
        while (lineEnd != std::string::npos) {
            const size_t next = head.find("\r\n", lineEnd + 2);
            const std::string line =
                head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
            lineEnd = next;
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            request.headers.emplace_back(line.substr(0, colon), value);
            if (lower(line.substr(0, colon)) == "content-length")
                contentLength = std::stoul(value);
        }
        // The 4 is the blank line's "\r\n\r\n". Nothing has been removed yet, so the request is
        // parsed again from its start once more bytes are in.
        if (buffer.size() < headEnd + 4 + contentLength)
            return;
        request.body = buffer.substr(headEnd + 4, contentLength);
        // Removed before handle(), which may close the connection and with it erase this buffer.
        buffer.erase(0, headEnd + 4 + contentLength);
        handle(socket, std::move(request));
        // If the connection went away during handle(), its entry is gone and the reference to the
        // buffer dangles, so the loop must not go on.
        if (m_buffers.find(socket) == m_buffers.end())
            return;
    }
}

void FakeBackOffice::handle(QTcpSocket* socket, RecordedRequest request) {
    // Stored before the signal goes out, so that a slot finds this request as the last one.
    m_requests.push_back(request);
    const FakeReply reply = answer(request);
    // Emitted before the reply is sent: whoever waits for the request may wake while the client
    // still has no answer.
    emit requestRecorded();
    if (reply.hang) {
        // The connection is held without a reply, which leaves it to the client to give up.
        m_hung.emplace_back(socket);
        return;
    }
    if (reply.delayMs > 0) {
        // The client may leave during the delay; the QPointer is null once the socket is deleted.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(reply.delayMs, this, [this, guard, reply] {
            if (guard)
                send(guard, reply);
        });
        return;
    }
    send(socket, reply);
}

void FakeBackOffice::send(QTcpSocket* socket, const FakeReply& reply) {
    if (reply.drop) {
        // The client sees the connection break without a byte of reply, although the request was
        // recorded and its answer worked out.
        socket->abort();
        return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.empty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    if (reply.framing == FakeReply::Framing::Length)
        head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    else if (reply.framing == FakeReply::Framing::Chunked)
        head += "Transfer-Encoding: chunked\r\n";
    // When the framing is neither length nor chunked, the close of the connection is all that
    // marks the end of the body.
    head += "Connection: close\r\n\r\n";

    if (reply.drip) {
        dripPieces(socket, std::move(head), reply);
        return;
    }

    // The body in pieces (one piece unless trickling), each framed as the
    // reply asks; the connection closes after the last one.
    std::vector<std::string> pieces;
    // For an empty body without trickling this is 0, but the loop then does not run at all, so a
    // step of 0 cannot keep it going.
    const size_t size = reply.trickleBytes > 0 ? static_cast<size_t>(reply.trickleBytes) : reply.body.size();
    for (size_t at = 0; at < reply.body.size(); at += size)
        pieces.push_back(reply.body.substr(at, size));
    if (reply.framing == FakeReply::Framing::Chunked) {
        for (auto& piece : pieces) {
            char len[32];
            // A chunk is its length in hex, a line break, the data and another line break: 26
            // bytes go under "1a". The chunk of length 0 ends the body.
            std::snprintf(len, sizeof len, "%zx\r\n", piece.size());
            piece = len + piece + "\r\n";
        }
        pieces.push_back("0\r\n\r\n");
    }
    socket->write(QByteArray::fromStdString(head));
    if (reply.trickleBytes <= 0) {
        for (const auto& piece : pieces)
            socket->write(QByteArray::fromStdString(piece));
        // Closes only after the bytes still waiting have been written, unlike abort().
        socket->disconnectFromHost();
        return;
    }
    QPointer<QTcpSocket> guard(socket);
    auto next = std::make_shared<size_t>(0);
    auto timer = new QTimer(this);
    timer->setInterval(reply.trickleMs);
    // The lambda has its own copy of the pieces, since send() returns before the first tick. The
    // timer ends itself after the last piece or when the client has gone.
    connect(timer, &QTimer::timeout, this, [guard, next, timer, pieces] {
        if (guard && *next < pieces.size())
            guard->write(QByteArray::fromStdString(pieces[(*next)++]));
        if (!guard || *next >= pieces.size()) {
            if (guard)
                guard->disconnectFromHost();
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

void FakeBackOffice::loseAnswers(const std::string& method, const std::string& path) {
    script(method, path, [this](const RecordedRequest& request) {
        // The demo answer is still worked out, so whatever it does to the fake's data has
        // happened; only the reply is lost.
        FakeReply reply = demoAnswer(request);
        reply.drop = true;
        return reply;
    });
}

FakeReply FakeBackOffice::answer(const RecordedRequest& request) {
    // The exact target comes before the bare path, and within each the named method before "*".
    // For GET /a?x=1, a script for "*" and "/a?x=1" thus wins over one for GET and "/a".
    const std::pair<std::string, std::string> keys[] = {{request.method, request.target},
                                                        {"*", request.target},
                                                        {request.method, request.path},
                                                        {"*", request.path}};
    for (const auto& key : keys) {
        auto it = m_scripts.find(key);
        if (it != m_scripts.end())
            return it->second(request);
    }
    return demoAnswer(request);
}

void FakeBackOffice::dripPieces(QTcpSocket* socket, std::string head, const FakeReply& reply) {
    // A copy of the connection for the thread; the Qt socket writes nothing
    // more and sees the end when the thread shuts the sending side. The
    // pieces are cut in the thread too, so the client's event loop carries
    // none of the fake's work.
    const int fd = ::dup(static_cast<int>(socket->socketDescriptor()));
    if (fd < 0) {
        socket->abort();
        return;
    }
    // Without this the system may hold small pieces back and join them, and the client would not
    // get them one by one.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const bool chunked = reply.framing == FakeReply::Framing::Chunked;
    const size_t size = reply.trickleBytes > 0 ? static_cast<size_t>(reply.trickleBytes) : reply.body.size();
    // The thread owns its head and body, because the caller's reply need not outlive this call.
    m_drips.emplace_back([this, fd, head = std::move(head), body = reply.body, chunked, size] {
        // False once the client has gone away.
        const auto sendAll = [this, fd](const std::string& piece) {
            size_t sent = 0;
            while (sent < piece.size()) {
                // May take only part of the piece, so sent marks where to go on. MSG_NOSIGNAL
                // makes writing to a closed connection an error instead of a SIGPIPE, which by
                // default ends the process.
                const ssize_t n = ::send(fd, piece.data() + sent, piece.size() - sent, MSG_NOSIGNAL);
                if (n > 0) {
                    sent += static_cast<size_t>(n);
                    continue;
                }
                // The descriptor shares the Qt socket's non-blocking mode:
                // wait for room.
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !m_stopping) {
                    // Waits 100 ms at most before trying again, so a full connection does not keep
                    // the destructor's join waiting for long after m_stopping is set.
                    pollfd wait{fd, POLLOUT, 0};
                    ::poll(&wait, 1, 100);
                    continue;
                }
                return false;
            }
            return true;
        };
        bool open = sendAll(head);
        for (size_t at = 0; open && at < body.size() && !m_stopping; at += size) {
            std::string piece = body.substr(at, size);
            if (chunked) {
                char len[32];
                std::snprintf(len, sizeof len, "%zx\r\n", piece.size());
                piece = len + piece + "\r\n";
            }
            open = sendAll(piece);
        }
        if (open && chunked)
            sendAll("0\r\n\r\n");
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    });
}

FakeBackOfficeOnThread::FakeBackOfficeOnThread(const std::function<void(FakeBackOffice&)>& setUp) {
    m_thread.start();
    m_anchor = new QObject;
    m_anchor->moveToThread(&m_thread);
    // The anchor lives in the new thread, so the lambda runs there and the server, its sockets and
    // its timers belong to that thread. Blocking keeps setUp valid for the call and has m_baseUrl
    // ready when the constructor returns.
    QMetaObject::invokeMethod(
        m_anchor,
        [this, &setUp] {
            m_office = new FakeBackOffice;
            QObject::connect(m_office, &FakeBackOffice::requestRecorded, m_office, [this] {
                // This runs in the server's thread while tests read the copy from theirs, hence
                // the lock.
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(m_office->requests().back());
                m_changed.notify_all();
            });
            // Scripts are in place before the server listens, so no request can come ahead of
            // them.
            if (setUp)
                setUp(*m_office);
            if (m_office->listen())
                m_baseUrl = m_office->baseUrl();
        },
        Qt::BlockingQueuedConnection);
}

FakeBackOfficeOnThread::~FakeBackOfficeOnThread() {
    QMetaObject::invokeMethod(
        m_anchor,
        [this] {
            // Deleted in its own thread, as Qt requires for objects with live sockets and timers.
            delete m_office;
            // Not deleted inside its own call: it goes as the thread ends.
            m_anchor->deleteLater();
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

// The caller must hold m_mutex. The lock is not taken here because waitForRequests() calls this
// with it already held, and a std::mutex cannot be locked twice by one thread.
size_t FakeBackOfficeOnThread::countLocked(const std::string& path) const {
    return static_cast<size_t>(std::count_if(m_requests.begin(), m_requests.end(),
                                             [&](const RecordedRequest& r) { return r.path == path; }));
}

size_t FakeBackOfficeOnThread::countTo(const std::string& path) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return countLocked(path);
}

std::vector<RecordedRequest> FakeBackOfficeOnThread::requestsTo(const std::string& path) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Copies are returned, so the caller can read them after the lock is released while new
    // requests come in.
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& r : m_requests)
        if (r.path == path)
            found.push_back(r);
    return found;
}

bool FakeBackOfficeOnThread::waitForRequests(const std::string& path, size_t count,
                                             std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is tested before any waiting, so requests that came earlier count too: count
    // is a total since the start, not a number of new ones. False means the limit passed first.
    return m_changed.wait_for(lock, limit, [&] { return countLocked(path) >= count; });
}
