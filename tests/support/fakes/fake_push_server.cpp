/*
 * Accepts secure web sockets on the loopback address and files each under one index in two
 * parallel lists, m_frames and m_sockets. Entries are never removed, so connectionCount() includes
 * closed connections and the newest is the last entry, even after it has closed. Sending and
 * closing do nothing when there is no connection or its socket has been deleted.
 */
#include "fake_push_server.h"

#include <QHostAddress>

FakePushServer::FakePushServer(const QSslConfiguration& tls)
    : m_server("fake push service", QWebSocketServer::SecureMode) {
    m_server.setSslConfiguration(tls);
    QObject::connect(&m_server, &QWebSocketServer::newConnection, this, [this] { onNewConnection(); });
}

FakePushServer::~FakePushServer() {
    stop();
    // Deleted here while m_frames still exists; as children they would otherwise go only in the
    // QObject destructor, after the members.
    for (auto& socket : m_sockets)
        delete socket.data();
}

bool FakePushServer::listen(quint16 port) {
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    // With port 0 the system chooses, so the real port is read back for url().
    m_port = m_server.serverPort();
    return true;
}

void FakePushServer::stop() {
    m_server.close();
}

void FakePushServer::onNewConnection() {
    while (QWebSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        const size_t index = m_frames.size();
        m_frames.emplace_back();
        m_sockets.emplace_back(socket);
        QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                         [this, socket, index](const QString& text) {
                             // Goes through the index because a reference would dangle once
                             // m_frames grows and moves its elements.
                             m_frames[index].push_back(text.toStdString());
                             if (m_closeAfterFirstFrame && m_frames[index].size() == 1)
                                 socket->close();
                         });
    }
}

int FakePushServer::openConnections() const {
    int open = 0;
    for (const auto& socket : m_sockets)
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            ++open;
    return open;
}

void FakePushServer::sendText(const std::string& text) {
    if (!m_sockets.empty() && m_sockets.back())
        m_sockets.back()->sendTextMessage(QString::fromStdString(text));
}

void FakePushServer::sendBinary(const QByteArray& data) {
    if (!m_sockets.empty() && m_sockets.back())
        m_sockets.back()->sendBinaryMessage(data);
}

void FakePushServer::closeNewest() {
    if (!m_sockets.empty() && m_sockets.back())
        m_sockets.back()->close();
}
