#include "api/http_exchange.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trim(const std::string& text) {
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
        if (!m_tls)
            m_socket.write(QByteArray::fromStdString(m_request));
    });
    connect(&m_socket, &QSslSocket::encrypted, this, [this] {
        progress();
        m_socket.write(QByteArray::fromStdString(m_request));
    });
    connect(&m_socket, &QSslSocket::bytesWritten, this, [this] { progress(); });
    connect(&m_socket, &QSslSocket::readyRead, this, &HttpExchange::onReadyRead);
    connect(&m_socket, &QSslSocket::errorOccurred, this, &HttpExchange::onSocketError);
    connect(&m_socket, &QSslSocket::disconnected, this,
            [this] { onSocketError(QAbstractSocket::RemoteHostClosedError); });
}

void HttpExchange::start() {
    m_idle.start();
    if (m_tls) {
        QSslConfiguration config = m_socket.sslConfiguration();
        config.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
        m_socket.setSslConfiguration(config);
        m_socket.connectToHostEncrypted(QString::fromStdString(m_host), m_port);
    } else {
        m_socket.connectToHost(QString::fromStdString(m_host), m_port);
    }
}

void HttpExchange::progress() {
    if (!m_done)
        m_idle.start();
}

void HttpExchange::onReadyRead() {
    if (m_done)
        return;
    const QByteArray bytes = m_socket.readAll();
    if (!bytes.isEmpty())
        progress();
    m_in.append(bytes.constData(), static_cast<size_t>(bytes.size()));
    try {
        if (parse())
            finish(false);
    } catch (const std::exception& e) {
        finish(true, std::string("Request failed: malformed answer (") + e.what() + ")");
    }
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
            m_response.body = std::move(m_in);
            finish(false);
            return;
        }
        finish(true, "Request failed: the server closed the connection before the answer was complete");
        return;
    }
    finish(true, "Request failed: " + m_socket.errorString().toStdString());
}

void HttpExchange::onIdle() {
    finish(true, "No data from the server for " + std::to_string(m_idleTimeoutMs / 1000) + " s");
}

bool HttpExchange::parse() {
    while (!m_headDone) {
        const auto end = m_in.find("\r\n\r\n");
        if (end == std::string::npos)
            return false;
        const std::string head = m_in.substr(0, end);
        m_in.erase(0, end + 4);
        auto lineEnd = head.find("\r\n");
        const std::string statusLine = head.substr(0, lineEnd);
        if (statusLine.compare(0, 5, "HTTP/") != 0)
            throw std::runtime_error("no status line");
        const auto sp = statusLine.find(' ');
        int status = 0;
        const char* first = statusLine.data() + (sp == std::string::npos ? statusLine.size() : sp + 1);
        const auto res = std::from_chars(first, statusLine.data() + statusLine.size(), status);
        if (res.ec != std::errc() || status < 100 || status > 999)
            throw std::runtime_error("bad status");
        if (status >= 100 && status < 200)
            continue; // an interim answer; the real one follows
        m_response.status = status;
        m_contentLength = -1;
        m_chunked = false;
        while (lineEnd != std::string::npos) {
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
        if (status == 204 || status == 304)
            m_contentLength = 0;
        m_untilClose = !m_chunked && m_contentLength < 0;
        // Room for the announced body at once, so growing the buffer never
        // holds it twice; an absurd announcement only grows as bytes arrive.
        if (!m_chunked && m_contentLength > 0 && m_contentLength <= (256LL << 20))
            m_in.reserve(static_cast<size_t>(m_contentLength));
    }
    if (m_chunked) {
        // Whole chunks move from m_in to the body as they complete.
        for (;;) {
            const auto lineEnd = m_in.find("\r\n");
            if (lineEnd == std::string::npos)
                return false;
            size_t size = 0;
            const auto res = std::from_chars(m_in.data(), m_in.data() + lineEnd, size, 16);
            if (res.ec != std::errc() || res.ptr == m_in.data())
                throw std::runtime_error("bad chunk size");
            if (size == 0) // the last chunk; trailers, if any, end with an empty line
                return m_in.find("\r\n\r\n", lineEnd) != std::string::npos;
            if (m_in.size() < lineEnd + 2 + size + 2)
                return false;
            m_response.body.append(m_in, lineEnd + 2, size);
            m_in.erase(0, lineEnd + 2 + size + 2);
        }
    }
    if (m_untilClose)
        return false;
    if (static_cast<long long>(m_in.size()) < m_contentLength)
        return false;
    // The buffer becomes the body: a large catalogue is not held twice.
    m_in.resize(static_cast<size_t>(m_contentLength));
    m_response.body = std::move(m_in);
    return true;
}

void HttpExchange::finish(bool failed, std::string error) {
    if (m_done)
        return;
    m_done = true;
    m_failed = failed;
    m_error = std::move(error);
    m_idle.stop();
    m_socket.disconnect(this);
    m_socket.abort();
    emit finished();
}
