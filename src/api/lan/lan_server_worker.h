#pragma once

#include "api/lan/lan_request_parser.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTcpSocket;

// The LAN notification server's connections, on a thread of their own: it
// accepts, reads and parses requests, keeps their time limits and makes room
// for new connections, so no flood on the port can hold the till's main
// thread. Made on its thread and living there, with no parent; every call
// but the constructor's is made on that thread. A complete request that
// passed the key check is handed on (to the main thread) with an id, and its
// answer comes back by that id.
//
// Connections are capped: one machine can hold only a few, and a connection
// that has not sent its request headers soon is closed. Connections whose
// request is not being handled make room for new ones: answered ones and
// ones silent past their moment to speak first, then unfinished requests,
// and a newcomer that has not had its moment to speak last; so a terminal
// that sends its request at once gets through while a flood or a drip goes
// on. What has arrived on the open connections is read before one is chosen,
// so a request already sent is handed on, never taken for an unfinished one.
// With nothing to give way, a new connection is closed unread. A connection
// whose peer has already gone takes no place.
//
// Requests handed on and not yet answered are bounded too, in all and from
// one address, whether or not their connections are still open: a sender
// that closes right after its request frees its connection's place at once,
// while its request would still go on to the main thread. A whole request
// beyond the bound is answered 503 here and never handed on. A handing-on
// that has no answer within its limit frees its place and is given up (the
// main thread is told, so it never starts one it had not begun); an answer
// that comes later is dropped. Request ids are unique in the process, so an
// answer from before a restart never meets a request of the new server.
//
// Accepting takes at most acceptBatch connections before the thread's other
// events (reads, the sweep, answers, deletions) have their turn, as a flood
// that reconnects at once would never let the accepting end. Whatever came
// before, accepting, refusing or evicting a connection costs the same: the
// list is capped, and the time limits are deadlines kept with each
// connection that one sweep checks, not timers of their own.
class LanServerWorker : public QObject {
    Q_OBJECT
public:
    using SteadyClock = std::chrono::steady_clock;
    // A monotonic time, read on the worker's thread.
    using TimeSource = std::function<SteadyClock::time_point()>;
    // Called on the worker's thread with a request's id, its body and what it
    // was (method and target, as a console line may show them).
    using HandOff = std::function<void(quint64 id, std::string body, std::string what)>;
    // Called on the worker's thread with the id of a request handed on whose
    // handling ran out of time: its place is free and its sender told it
    // failed, so a hand-off of it not yet started must not start.
    using GiveUp = std::function<void(quint64 id)>;

    static constexpr const char* keyHeader = "X-Notification-Key";

    // Connections held open at once, in all and from one address.
    static constexpr int maxConnections = 32;
    static constexpr int maxConnectionsPerPeer = 4;
    // Connections accepted before the thread's other events have their turn.
    static constexpr int acceptBatch = 16;
    // Connections the system holds for us until they are accepted.
    static constexpr int backlog = 1024;
    // How long, and for how many addresses at most, a silent close is kept
    // in mind.
    static constexpr std::chrono::seconds silentMemory{30};
    static constexpr int silentAddresses = 4096;
    // Requests handed on and not yet answered, in all and from one address.
    // The total bounds what waits on the main thread (its memory, and how
    // long the last one waits once a flood is over); one address may hand on
    // more than it can hold connections, so a terminal waiting for its
    // answers is never refused by it, and one that closes at once still gets
    // a run of calls in.
    static constexpr int maxHandedOn = 16;
    static constexpr int maxHandedOnPerPeer = 8;
    // What a request refused for the bound is asked to wait, in seconds.
    static constexpr int retryAfterSeconds = 1;

    // The time limits (Timers::durations()), read once on the main thread
    // when the server starts.
    struct Limits {
        int requestLineMs;
        int requestMs;
        int settleMs;
        int sweepMs;
        int acceptPauseMs;
        int handlingMs;
    };
    // What the main thread may read at any time.
    struct Gauges {
        std::atomic<int> open{0};
        std::atomic<int> handedOn{0};
        std::atomic<bool> sweeping{false};
    };

    LanServerWorker(std::string key, Limits limits, TimeSource now, HandOff handOff, GiveUp giveUp,
                    Gauges& gauges);
    ~LanServerWorker() override;

    // Listens; the reason when the address cannot be bound.
    std::optional<std::string> listen(const QHostAddress& address, quint16 port);
    quint16 serverPort() const { return m_server.serverPort(); }
    // Writes the answer of a request handed on, when its connection is still
    // open and its handing-on has not run out of time; otherwise the answer
    // is dropped. Either way its place is freed.
    void answerHandedOn(quint64 id, int status, const std::string& text, const std::string& what);

private:
    // A connection's request is still arriving, being handled, or was refused
    // (then what still arrives is dropped unread until the peer closes).
    enum class Stage { reading, handedOn, refused };
    struct Open {
        QTcpSocket* socket;
        QHostAddress peer;
        std::unique_ptr<LanRequestParser> parser;
        Stage stage = Stage::reading;
        SteadyClock::time_point accepted;
        SteadyClock::time_point headDeadline;
        SteadyClock::time_point requestDeadline;
        bool heard = false; // the peer has sent something
        bool gone = false;  // the peer closed before its request was whole
        quint64 requestId = 0;
    };
    // A request handed on and not yet answered.
    struct HandedOn {
        quint64 id;
        QHostAddress peer;
        SteadyClock::time_point deadline;
    };

    void onNewConnection();
    void takePending();
    void admit(QTcpSocket* socket);
    Open* find(QTcpSocket* socket);
    void countOpen();
    void startSweep();
    // Closes connections past their limits, and frees the places of
    // handings-on past theirs.
    void sweep();
    // Whether a request from `peer` may be handed on now.
    bool roomToHandOn(const QHostAddress& peer) const;
    void countHandedOn();
    // Reads what waits for each connection whose request is still arriving.
    void readWaiting();
    // Makes room for a connection from `peer`; false when every connection
    // in the way has its request being handled.
    bool makeRoomFor(const QHostAddress& peer);
    void close(QTcpSocket* socket);
    void forget(QTcpSocket* socket);
    // Remembers that a connection from the address was closed before it
    // said anything.
    void markSilent(const QHostAddress& peer, SteadyClock::time_point now);
    bool silentLately(const QHostAddress& peer, SteadyClock::time_point now) const;
    void logThrottled(const std::string& line);
    void onReadyRead(QTcpSocket* socket);
    // Feeds the parser what has come for the connection, with what still
    // waits in the system when `fromSystem`, and hands on or refuses the
    // request once it is whole.
    void readRequest(QTcpSocket* socket, bool fromSystem);
    void dispatch(Open& open);
    bool keyMatches(const std::string& given) const;
    void answer(QTcpSocket* socket, int status, const std::string& text, const std::string& what);

    std::string m_key;
    Limits m_limits;
    TimeSource m_now;
    HandOff m_handOff;
    GiveUp m_giveUp;
    Gauges& m_gauges;
    QTcpServer m_server;
    std::vector<Open> m_open;         // oldest first, never more than maxConnections
    std::vector<HandedOn> m_handedOn; // never more than maxHandedOn
    // Addresses that lately had a connection closed before it said anything,
    // and when; forgotten once a request from the address is whole.
    QHash<QHostAddress, SteadyClock::time_point> m_silent;
    QTimer m_sweep; // runs only while connections are open or requests handed on
    std::optional<SteadyClock::time_point> m_lastThrottledLog;
    int m_unloggedLines = 0;
    bool m_acceptPaused = false;
    bool m_takeQueued = false;
};
