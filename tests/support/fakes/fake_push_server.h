#pragma once

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>
#include <string>
#include <vector>

// A push-notification service on 127.0.0.1 over wss: it records the text
// frames of every connection it accepts, can push frames to the newest one,
// and can close each connection as soon as its first frame arrives.
class FakePushServer : public QObject {
public:
    explicit FakePushServer(const QSslConfiguration& tls);
    ~FakePushServer() override;

    // Listens on `port` (0: an ephemeral one); false when it cannot.
    bool listen(quint16 port = 0);
    void stop();
    quint16 port() const { return m_port; }
    std::string url() const { return "wss://127.0.0.1:" + std::to_string(m_port) + "/push"; }

    void setCloseAfterFirstFrame(bool close) { m_closeAfterFirstFrame = close; }

    int connectionCount() const { return static_cast<int>(m_frames.size()); }
    // Text frames received, per accepted connection in order of arrival.
    const std::vector<std::vector<std::string>>& frames() const { return m_frames; }
    int openConnections() const;

    void sendText(const std::string& text);
    void sendBinary(const QByteArray& data);
    void closeNewest();

private:
    void onNewConnection();

    QWebSocketServer m_server;
    quint16 m_port = 0;
    bool m_closeAfterFirstFrame = false;
    std::vector<std::vector<std::string>> m_frames;
    std::vector<QPointer<QWebSocket>> m_sockets;
};
