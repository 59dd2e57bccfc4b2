/*
 * Carries one request over one socket and parses the answer as it arrives. Once the connection, or
 * for TLS the encryption, is up, the request is written; incoming bytes are gathered in m_in, and
 * parse is tried again after each arrival. In that buffer m_at marks what has been consumed and
 * m_scan where an unfinished search resumes. Success, socket errors, both timers and a stop
 * request all end in finish, which acts once and emits finished.
 */
#include "api/http_exchange.h"

#include "api/request_watch.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trim(const std::string& text) {
    // Strips spaces and tabs from both ends; a text of nothing else gives an empty string.
    const auto b = text.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const auto e = text.find_last_not_of(" \t");
    return text.substr(b, e - b + 1);
}

} // namespace

HttpExchange::HttpExchange(std::string host, quint16 port, bool tls, std::string request, int idleTimeoutMs)
    : m_host(std::move(host)), m_port(port), m_tls(tls), m_request(std::move(request)),
      m_idleTimeoutMs(idleTimeoutMs) {
    m_idle.setSingleShot(true);
    m_idle.setInterval(m_idleTimeoutMs);
    connect(&m_idle, &QTimer::timeout, this, &HttpExchange::onIdle);
    connect(&m_socket, &QSslSocket::connected, this, [this] {
        progress();
        // With TLS the plain connection only counts as progress; the request has to wait for the
        // encrypted signal below.
        if (!m_tls) {
            // Set before the write, so a failure from here on is reported as one where the request
            // may have left.
            m_requestWritten = true;
            m_socket.write(QByteArray::fromStdString(m_request));
        }
    });
    connect(&m_socket, &QSslSocket::encrypted, this, [this] {
        progress();
        m_requestWritten = true;
        m_socket.write(QByteArray::fromStdString(m_request));
    });
    connect(&m_socket, &QSslSocket::bytesWritten, this, [this] {
        // Each portion that goes out restarts the idle limit, so a long upload is not cut off
        // while it moves.
        progress();
        if (m_watch)
            m_watch->markWritten();
    });
    connect(&m_socket, &QSslSocket::readyRead, this, &HttpExchange::onReadyRead);
    connect(&m_socket, &QSslSocket::errorOccurred, this, &HttpExchange::onSocketError);
    // A close can arrive both as an error and as this signal; m_done makes the second one
    // harmless.
    connect(&m_socket, &QSslSocket::disconnected, this,
            [this] { onSocketError(QAbstractSocket::RemoteHostClosedError); });
}

void HttpExchange::setWatch(RequestWatch* watch) {
    m_watch = watch;
    if (!watch)
        return;
    connect(watch, &RequestWatch::stopRequested, this, [this] {
        // A stop counts only until the first bytes are written. After that the server may already
        // be acting on the request, so the exchange carries on.
        if (m_done || (m_watch && m_watch->written()))
            return;
        // Bytes handed to the socket but not yet to the network go with it.
        m_requestWritten = false;
        finish(true, "Request not sent: it was stopped before it left");
    });
}

void HttpExchange::start() {
    // Started before connecting, so a connection attempt that hangs is bounded too.
    m_idle.start();
    // Unlike the idle timer, this one is not restarted by progress, and a value of 0 leaves it
    // off.
    if (m_deadlineMs > 0) {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] {
            finish(true, "No answer from the server within " + std::to_string(m_deadlineMs / 1000) + " s");
        });
        m_deadline.start(m_deadlineMs);
    }
    if (m_tls) {
        QSslConfiguration config = m_socket.sslConfiguration();
        // Offers HTTP/1.1 alone during the TLS handshake, because the parser reads textual heads
        // and not HTTP/2 frames.
        config.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
        m_socket.setSslConfiguration(config);
        m_socket.connectToHostEncrypted(QString::fromStdString(m_host), m_port);
    } else {
        m_socket.connectToHost(QString::fromStdString(m_host), m_port);
    }
}

void HttpExchange::progress() {
    // Without this test, a late event would start the timer again after finish had stopped it.
    if (!m_done)
        m_idle.start();
}

void HttpExchange::onReadyRead() {
    if (m_done)
        return;
    const QByteArray bytes = m_socket.readAll();
    // Consumed bytes are dropped lazily. A fully read buffer is emptied; otherwise the front is
    // erased only past 64 KiB and when it is more than half of the buffer, which keeps the cost of
    // moving the rest low. With m_at at 70000 of 100000 bytes, 30000 move to the front.
    if (m_at == m_in.size()) {
        m_in.clear();
        m_scan = m_at = 0;
    } else if (m_at > 65536 && m_at * 2 > m_in.size()) {
        m_in.erase(0, m_at);
        // The search position moves with the data and stops at 0.
        m_scan -= std::min(m_scan, m_at);
        m_at = 0;
    }
    m_in.append(bytes.constData(), static_cast<size_t>(bytes.size()));
    try {
        // A bad number or head throws out of parse and becomes the "malformed answer" failure
        // below.
        if (parse()) {
            finish(false);
            return;
        }
    } catch (const std::exception& e) {
        finish(true, std::string("Request failed: malformed answer (") + e.what() + ")");
        return;
    }
    // Restarted after the work on these bytes: the limit measures the
    // server's silence, not the time spent reading what it sent.
    if (!bytes.isEmpty())
        progress();
}

void HttpExchange::onSocketError(QAbstractSocket::SocketError error) {
    if (m_done)
        return;
    if (error == QAbstractSocket::RemoteHostClosedError) {
        onReadyRead(); // what arrived before the close
        if (m_done)
            return;
        // A body without length ends with the connection.
        if (m_headDone && m_untilClose) {
            // In this mode parse has left the data in m_in with the head already removed, so the
            // buffer is exactly the body.
            m_response.body = std::move(m_in);
            finish(false);
            return;
        }
        // Also reached when fewer bytes came than were announced, so a truncated body is not
        // passed off as an answer.
        finish(true, "Request failed: the server closed the connection before the answer was complete");
        return;
    }
    finish(true, "Request failed: " + m_socket.errorString().toStdString());
}

void HttpExchange::onIdle() {
    finish(true, "No data from the server for " + std::to_string(m_idleTimeoutMs / 1000) + " s");
}

// Finds the pattern from `from` onwards without searching old bytes again. After a miss for a
// 4-byte pattern in 100 bytes, m_scan becomes 97: the last 3 bytes may be the start of a match. A
// hit resets m_scan, since the next search may be for another pattern; after a miss the same
// pattern has to be sought again.
size_t HttpExchange::findFrom(std::string_view pattern, size_t from) {
    const size_t at = m_in.find(pattern.data(), std::max(from, m_scan), pattern.size());
    if (at == std::string::npos && m_in.size() >= pattern.size())
        m_scan = std::max(from, m_in.size() - pattern.size() + 1);
    else if (at != std::string::npos)
        m_scan = 0;
    return at;
}

// True once the whole answer is in; false means that more bytes are needed, and the next arrival
// calls it again.
bool HttpExchange::parse() {
    if (!m_headDone && !parseHead())
        return false;
    if (m_chunked)
        return parseChunks();
    // Bytes alone cannot complete such a body; onSocketError ends it when the server closes.
    if (m_untilClose)
        return false;
    if (static_cast<long long>(m_in.size()) < m_contentLength)
        return false;
    // The buffer becomes the body: a large catalogue is not held twice.
    m_in.resize(static_cast<size_t>(m_contentLength));
    m_response.body = std::move(m_in);
    // A moved-from string has an unspecified value, so it is emptied explicitly.
    m_in.clear();
    m_at = 0;
    return true;
}

bool HttpExchange::parseHead() {
    while (!m_headDone) {
        const auto end = findFrom("\r\n\r\n", m_at);
        if (end == std::string::npos)
            return false;
        const std::string head = m_in.substr(m_at, end - m_at);
        m_at = end + 4;
        auto lineEnd = head.find("\r\n");
        // Without header lines lineEnd is npos, and the whole head is the status line.
        const std::string statusLine = head.substr(0, lineEnd);
        if (statusLine.compare(0, 5, "HTTP/") != 0)
            throw std::runtime_error("no status line");
        const auto sp = statusLine.find(' ');
        int status = 0;
        // In "HTTP/1.1 404 Not Found" parsing starts after the first blank and stops at the next,
        // giving 404. Without a blank the range is empty and from_chars reports an error.
        const char* first = statusLine.data() + (sp == std::string::npos ? statusLine.size() : sp + 1);
        const auto res = std::from_chars(first, statusLine.data() + statusLine.size(), status);
        if (res.ec != std::errc() || status < 100 || status > 999)
            throw std::runtime_error("bad status");
        if (status >= 100 && status < 200)
            continue; // an interim answer; the real one follows
        m_response.status = status;
        // -1 stands for "no length announced" and is told apart from an announced 0.
        m_contentLength = -1;
        m_chunked = false;
        while (lineEnd != std::string::npos) {
            // lineEnd points at the line break before the current header, hence the 2 added to
            // reach its text.
            const auto next = head.find("\r\n", lineEnd + 2);
            const std::string line =
                head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
            lineEnd = next;
            const auto colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            const std::string name = lower(trim(line.substr(0, colon)));
            const std::string value = trim(line.substr(colon + 1));
            if (name == "content-length")
                m_contentLength = std::stoll(value);
            else if (name == "transfer-encoding")
                m_chunked = lower(value).find("chunked") != std::string::npos;
            else if (name == "content-type")
                m_response.contentType = value;
        }
        m_headDone = true;
        // These statuses carry no body, so a length of 0 keeps the exchange from waiting for the
        // connection to close.
        if (status == 204 || status == 304)
            m_contentLength = 0;
        // Chunked encoding takes precedence over a length; with neither, the body runs until the
        // close.
        m_untilClose = !m_chunked && m_contentLength < 0;
        if (!m_chunked) {
            // From here on the buffer holds the body alone (the head is
            // dropped once), so it can become the body without a copy.
            m_in.erase(0, m_at);
            m_scan = m_at = 0;
            // Room for the announced body at once, so growing the buffer
            // never holds it twice; an absurd announcement only grows as
            // bytes arrive.
            if (m_contentLength > 0 && m_contentLength <= (256LL << 20))
                m_in.reserve(static_cast<size_t>(m_contentLength));
        }
    }
    return true;
}

// Works through the chunks with m_chunkLeft as its state: below 0 a size line is next, above 0
// that much data is due, and at 0 the closing line end is. For "5\r\nhello\r\n0\r\n\r\n" it reads
// 5, appends "hello", skips the line end, reads 0 and then finds the empty line at index 11.
bool HttpExchange::parseChunks() {
    for (;;) {
        if (m_lastChunk) {
            // m_at stays on the size line's end: trailers, if any, end with
            // an empty line, and without them that line end is followed by
            // the empty one.
            return findFrom("\r\n\r\n", m_at) != std::string::npos;
        }
        if (m_chunkLeft < 0) {
            const auto lineEnd = findFrom("\r\n", m_at);
            if (lineEnd == std::string::npos)
                return false;
            size_t size = 0;
            // The size is hexadecimal and reading stops at the first other character, so "1a;x=1"
            // gives 26 and the extension is ignored.
            const auto res = std::from_chars(m_in.data() + m_at, m_in.data() + lineEnd, size, 16);
            if (res.ec != std::errc() || res.ptr == m_in.data() + m_at)
                throw std::runtime_error("bad chunk size");
            if (size == 0) {
                m_at = lineEnd;
                m_lastChunk = true;
            } else {
                m_at = lineEnd + 2;
                m_chunkLeft = static_cast<long long>(size);
            }
            continue;
        }
        if (m_chunkLeft > 0) {
            // Takes whatever part of the chunk has arrived, so a large chunk does not have to be
            // complete in the buffer.
            const size_t take = std::min(static_cast<size_t>(m_chunkLeft), m_in.size() - m_at);
            if (take == 0)
                return false;
            m_response.body.append(m_in, m_at, take);
            m_at += take;
            m_chunkLeft -= static_cast<long long>(take);
            continue;
        }
        // The line end that closes a chunk's data.
        if (m_in.size() - m_at < 2)
            return false;
        m_at += 2;
        m_chunkLeft = -1;
    }
}

void HttpExchange::finish(bool failed, std::string error) {
    if (m_done)
        return;
    // Set first, so that anything triggered further down finds the exchange already over.
    m_done = true;
    m_failed = failed;
    m_error = std::move(error);
    m_idle.stop();
    m_deadline.stop();
    // The socket's signals are cut before abort, which would otherwise call back into
    // onSocketError.
    m_socket.disconnect(this);
    m_socket.abort();
    // Emitted last, because the waiting coroutine resumes inside this call and reads the result
    // set above.
    emit finished();
}
