#pragma once

#include "api/lan/lan_request_parser.h"
#include "api/lan/network_helper.h"
#include "api/lan/notification_helper.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTcpSocket;

// The LAN notification server: other terminals of the shop POST a waiter
// notification ({"title", "message"}) to /receive; each is shown as a toast,
// handed to the application root, spoken, then answered. Requests are read
// by our own small parser so that a body's size is known before it is read:
// over 64 KiB gets 413 at once, and a request still incomplete after the
// request limit is dropped. When the installation sets a notification key,
// a request must carry it in "X-Notification-Key" or gets 403.
//
// The port is open to the whole network and the key is read only after a
// connection was accepted, so connections are capped: one machine can hold
// only a few, and a connection that has not sent its request headers soon is
// closed. Connections whose request is not being handled make room for new
// ones: silent or answered ones first, then unfinished requests, and a
// newcomer that has not had its moment to speak last; so a terminal that
// sends its request at once gets through while a flood or a drip goes on.
// With nothing to give way, a new connection is closed unread. A connection
// whose peer has already gone takes no place.
//
// Whatever came before, accepting, refusing or evicting a connection costs
// the same: the list is capped, and the time limits are deadlines kept with
// each connection that one sweep checks, not timers of their own.
class LocalServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        QHostAddress address = QHostAddress(QHostAddress::AnyIPv4);
        quint16 port = 8888;
        // Where the start line looks for this terminal's address.
        NetworkHelper::InterfaceList interfaces = &NetworkHelper::systemInterfaces;
    };
    // What a server made without options listens on (mutable, for tests).
    static Options& defaults();

    static constexpr const char* keyHeader = "X-Notification-Key";

    // Connections held open at once, in all and from one address.
    static constexpr int maxConnections = 32;
    static constexpr int maxConnectionsPerPeer = 4;
    // How long a new connection that has sent nothing keeps its place
    // before others: a terminal sends its request at once.
    static constexpr int settleMs = 1000;
    // How often open connections are checked against their time limits.
    static constexpr int sweepMs = 250;
    // How long accepting pauses after the system refused a connection (out
    // of file handles).
    static constexpr int acceptPauseMs = 100;

    explicit LocalServer(NotificationHelper& helper, QObject* parent = nullptr);
    LocalServer(NotificationHelper& helper, Options options, QObject* parent = nullptr);
    ~LocalServer() override;

    // Listens and writes the start line; throws std::runtime_error when the
    // address cannot be bound (another window holds the port).
    QCoro::Task<void> start();
    // The port listened on (the one chosen when 0 was asked for).
    int port() const;
    // Connections held open now.
    int openConnections() const { return static_cast<int>(m_open.size()); }

private:
    using Clock = std::chrono::steady_clock;
    // A connection's request is still arriving, being handled, or was refused
    // (then what still arrives is dropped unread until the peer closes).
    enum class Stage { reading, handedOn, refused };
    struct Open {
        QTcpSocket* socket;
        QHostAddress peer;
        std::unique_ptr<LanRequestParser> parser;
        Stage stage = Stage::reading;
        Clock::time_point accepted;
        Clock::time_point headDeadline;
        Clock::time_point requestDeadline;
        bool heard = false; // the peer has sent something
    };

    void onNewConnection();
    Open* find(QTcpSocket* socket);
    // Closes connections past their limits.
    void sweep();
    // Makes room for a connection from `peer`; false when every connection
    // in the way has its request being handled.
    bool makeRoomFor(const QHostAddress& peer);
    void close(QTcpSocket* socket);
    void forget(QTcpSocket* socket);
    void logThrottled(const std::string& line);
    void onReadyRead(QTcpSocket* socket);
    void dispatch(Open& open);
    QCoro::Task<void> handle(QPointer<QTcpSocket> socket, std::string body, std::string what);
    bool keyMatches(const std::string& given) const;
    void answer(QTcpSocket* socket, int status, const std::string& text, const std::string& what);

    NotificationHelper& m_helper;
    Options m_options;
    QTcpServer m_server;
    std::string m_key;
    std::vector<Open> m_open; // oldest first, never more than maxConnections
    QTimer m_sweep;           // runs only while connections are open
    std::optional<std::chrono::steady_clock::time_point> m_lastThrottledLog;
    int m_unloggedLines = 0;
    bool m_acceptPaused = false;
};
