#pragma once

#include "api/http_client.h"

#include <QObject>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <string>

// One HTTP/1.1 exchange on its own connection: writes the request bytes,
// reads one answer (Content-Length, chunked or close-delimited body) and
// closes. Used by HttpClient, which forms the request; kept apart so the
// request target goes out exactly as formed (Qt's network access manager
// rewrites "//" and "/./" in paths). TLS peers are verified as QSslSocket
// does by default; nothing here ignores an error.
class HttpExchange : public QObject {
    Q_OBJECT
public:
    HttpExchange(std::string host, quint16 port, bool tls, std::string request, int idleTimeoutMs);

    void start();

    bool failed() const { return m_failed; }
    const std::string& error() const { return m_error; }
    const HttpResponse& response() const { return m_response; }
    // Moves the answer out; the exchange is done with it.
    HttpResponse takeResponse() { return std::move(m_response); }

signals:
    void finished();

private:
    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void onIdle();
    void progress();
    // Parses what has arrived; true once a whole answer is in.
    bool parse();
    void finish(bool failed, std::string error = {});

    QSslSocket m_socket;
    QTimer m_idle;
    std::string m_host;
    quint16 m_port;
    bool m_tls;
    std::string m_request;
    int m_idleTimeoutMs;

    std::string m_in;
    bool m_headDone = false;
    bool m_chunked = false;
    bool m_untilClose = false;
    long long m_contentLength = -1;
    bool m_done = false;
    bool m_failed = false;
    std::string m_error;
    HttpResponse m_response;
};
