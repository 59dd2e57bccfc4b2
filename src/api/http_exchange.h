#pragma once

#include "api/http_client.h"

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <string>
#include <string_view>

// One HTTP/1.1 exchange on its own connection: writes the request bytes,
// reads one answer (Content-Length, chunked or close-delimited body) and
// closes. Used by HttpClient, which forms the request; kept apart so the
// request target goes out exactly as formed (Qt's network access manager
// rewrites "//" and "/./" in paths). TLS peers are verified as QSslSocket
// does by default; nothing here ignores an error.
class RequestWatch;

class HttpExchange : public QObject {
    Q_OBJECT
public:
    HttpExchange(std::string host, quint16 port, bool tls, std::string request, int idleTimeoutMs);

    void start();
    // Ends the exchange as failed when no whole answer is in within this
    // time, however busy the connection (call before start).
    void setDeadline(int ms) { m_deadlineMs = ms; }
    // Told when the request's first bytes are written; its stop ends the
    // exchange while none were (call before start).
    void setWatch(RequestWatch* watch);

    bool failed() const { return m_failed; }
    const std::string& error() const { return m_error; }
    // The request was handed to an open connection: the server may have
    // acted on it even when no answer came.
    bool requestWritten() const { return m_requestWritten; }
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
    // Parses what has arrived; true once a whole answer is in. Each byte is
    // looked at a bounded number of times, so the work per read is linear in
    // what that read brought.
    bool parse();
    bool parseHead();
    bool parseChunks();
    // Where the pattern starts at or after m_at, resuming an earlier failed
    // search where it stopped; npos when it has not arrived yet.
    size_t findFrom(std::string_view pattern, size_t from);
    void finish(bool failed, std::string error = {});

    QSslSocket m_socket;
    QTimer m_idle;
    QTimer m_deadline;
    int m_deadlineMs = 0;
    std::string m_host;
    quint16 m_port;
    bool m_tls;
    std::string m_request;
    int m_idleTimeoutMs;

    // Bytes received; those before m_at are consumed. The consumed front is
    // dropped only now and then, never per read.
    std::string m_in;
    size_t m_at = 0;
    // A search that found nothing resumes here.
    size_t m_scan = 0;
    bool m_headDone = false;
    bool m_requestWritten = false;
    QPointer<RequestWatch> m_watch;
    bool m_chunked = false;
    // Chunked body: bytes of the current chunk still to come; -1 while its
    // size line is awaited, 0 while the line end after its data is.
    long long m_chunkLeft = -1;
    bool m_lastChunk = false;
    bool m_untilClose = false;
    long long m_contentLength = -1;
    bool m_done = false;
    bool m_failed = false;
    std::string m_error;
    HttpResponse m_response;
};
