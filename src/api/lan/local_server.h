#pragma once

#include "api/lan/lan_server_worker.h"
#include "api/lan/network_helper.h"
#include "api/lan/notification_helper.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QObject>

#include <atomic>
#include <deque>
#include <memory>
#include <string>

class QThread;

// The LAN notification server: other terminals of the shop POST a waiter
// notification ({"title", "message"}) to /receive; each is shown as a toast,
// handed to the application root, spoken, then answered. Requests are read
// by our own small parser so that a body's size is known before it is read:
// over 64 KiB gets 413 at once, and a request still incomplete after the
// request limit is dropped. When the installation sets a notification key,
// a request must carry it in "X-Notification-Key" or gets 403.
//
// Connections are accepted, read and kept to their limits by a worker on a
// thread of its own (LanServerWorker, which also says how connections make
// room for each other); only a complete request that passed the key check
// comes to this object, on the thread it lives on (the main window's), to be
// shown, handed to the root and spoken, and its answer goes back by its id.
// What comes is started one per turn of that thread's event loop, so while a
// flood keeps the window busy, input, painting and timers still come between.
// The worker also bounds how many such requests wait for their answers
// (LanServerWorker::maxHandedOn); its constants are the server's. When it
// gives one up (no answer within its limit) this object is told and drops
// it if it has not started it; one already being shown runs to its end.
class LocalServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        QHostAddress address = QHostAddress(QHostAddress::AnyIPv4);
        quint16 port = 8888;
        // Where the start line looks for this terminal's address.
        NetworkHelper::InterfaceList interfaces = &NetworkHelper::systemInterfaces;
        // The monotonic time the connections' limits and their order are
        // kept in, read on the server's thread (tests move it on).
        LanServerWorker::TimeSource now = [] { return LanServerWorker::SteadyClock::now(); };
    };
    // What a server made without options listens on (mutable, for tests).
    static Options& defaults();

    explicit LocalServer(NotificationHelper& helper, QObject* parent = nullptr);
    LocalServer(NotificationHelper& helper, Options options, QObject* parent = nullptr);
    // Stops the server (see stop()).
    ~LocalServer() override;

    // Stops the server, as the window closes: no request is taken
    // or handed on any more, the requests handed on that wait to be handled
    // are dropped (never shown), every connection is closed and the server's
    // thread is joined. A handling already under way runs to its end but is
    // not answered. Returns at once however busy the port is; does nothing
    // when the server is not running.
    void stop();

    // How long start() waits for the server's thread to listen.
    static constexpr int startLimitMs = 10000;

    // Listens and writes the start line; throws std::runtime_error when the
    // address cannot be bound (another window holds the port) or the
    // server's thread did not listen within startLimitMs.
    QCoro::Task<void> start();
    // The port listened on (the one chosen when 0 was asked for).
    int port() const { return m_port; }
    // Connections held open now.
    int openConnections() const { return m_gauges.open; }
    // Requests handed on to this object and not yet answered.
    int handedOn() const { return m_gauges.handedOn; }
    // Whether the connections' time limits are being checked (only while
    // some are open or requests handed on).
    bool sweeping() const { return m_gauges.sweeping; }

private:
    // A request handed on, waiting for its turn.
    struct Waiting {
        quint64 id;
        std::string body;
        std::string what;
    };

    void startNextSoon();
    void startNext();
    QCoro::Task<void> handle(quint64 id, std::string body, std::string what);

    NotificationHelper& m_helper;
    Options m_options;
    LanServerWorker::Gauges m_gauges;
    std::atomic<int> m_port;
    std::unique_ptr<QThread> m_thread;
    // Whether hand-offs are still taken; the worker's thread reads it too.
    std::shared_ptr<std::atomic<bool>> m_handingOn;
    // Handed on, not given up and not yet started: never more than
    // LanServerWorker::maxHandedOn, as the worker bounds those.
    std::deque<Waiting> m_waiting;
    bool m_nextQueued = false;
    LanServerWorker* m_worker = nullptr; // lives on m_thread while it runs
};
