#include "printing/network_printer.h"

#include "printing/escpos_commands.h"
#include "printing/event_gate.h"

#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <vector>

#ifdef __linux__
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

namespace {

constexpr int opened = 1, failed = 0, timedOut = -1;

// How often the send queue is looked at while waiting for the printer's
// acknowledgements; a printer on the shop's network answers within this.
constexpr std::chrono::milliseconds queuePoll{5};

// Bytes the system still holds for the connection: not sent, or sent and
// not yet acknowledged by the printer. None where the system cannot say.
std::optional<long long> unacknowledged(QTcpSocket* socket) {
#ifdef __linux__
    const qintptr fd = socket->socketDescriptor();
    int queued = 0;
    if (fd != -1 && ::ioctl(static_cast<int>(fd), SIOCOUTQ, &queued) == 0)
        return queued;
#else
    (void)socket;
#endif
    return std::nullopt;
}

// One wait on a socket: the first of the events it is told of, an error of
// the socket, or the time limit. Everything is wired before the operation
// that may emit starts, and unwired when the wait goes out of scope, so a
// later signal cannot reach a gate that no longer exists.
class SocketWait {
public:
    SocketWait(QTcpSocket* socket, std::chrono::milliseconds limit) : m_socket(socket) {
        m_limit.setSingleShot(true);
        // A coarse timer may fire 5 % early, which would cut the hold short.
        m_limit.setTimerType(Qt::PreciseTimer);
        add(QObject::connect(&m_limit, &QTimer::timeout, [this]() { m_gate.open(timedOut); }));
        on(&QAbstractSocket::errorOccurred, failed);
        m_limit.start(limit);
    }
    ~SocketWait() {
        for (const auto& connection : m_connections)
            QObject::disconnect(connection);
    }
    SocketWait(const SocketWait&) = delete;
    SocketWait& operator=(const SocketWait&) = delete;

    template <typename Signal> void on(Signal signal, int outcome) {
        add(QObject::connect(m_socket, signal, [this, outcome]() { m_gate.open(outcome); }));
    }
    EventGate& outcome() { return m_gate; }

private:
    void add(QMetaObject::Connection connection) { m_connections.push_back(std::move(connection)); }

    QTcpSocket* m_socket;
    EventGate m_gate;
    QTimer m_limit;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace

NetworkPrinter::NetworkPrinter(std::chrono::milliseconds timeout) : m_timeout(timeout) {}

NetworkPrinter::~NetworkPrinter() {
    disconnect();
}

QCoro::Task<PosPrintResult> NetworkPrinter::connect(std::string host, long long port) {
    return open(std::move(host), port, true);
}

QCoro::Task<PosPrintResult> NetworkPrinter::connectBare(std::string host, long long port) {
    return open(std::move(host), port, false);
}

QCoro::Task<PosPrintResult> NetworkPrinter::open(std::string host, long long port, bool initialise) {
    disconnect();
    m_connectError.clear();
    if (port < 1 || port > 65535) {
        m_connectError = "Invalid port " + std::to_string(port);
        co_return PosPrintResult(PosPrintResult::timeout);
    }
    m_socket = std::make_unique<QTcpSocket>();
    QTcpSocket* socket = m_socket.get();
    // Status bytes a printer may send back are read and dropped, so closing
    // never meets unread data.
    QObject::connect(socket, &QIODevice::readyRead, socket, [socket]() { socket->readAll(); });

    int outcome = 0;
    {
        SocketWait wait(socket, m_timeout);
        wait.on(&QAbstractSocket::connected, opened);
        socket->connectToHost(QString::fromStdString(host), static_cast<quint16>(port));
        outcome = co_await wait.outcome();
    }
    if (outcome != opened || m_socket.get() != socket || socket->state() != QAbstractSocket::ConnectedState) {
        if (outcome == failed && m_socket.get() == socket)
            m_connectError = socket->errorString().toStdString();
        disconnect();
        co_return PosPrintResult(PosPrintResult::timeout);
    }
    if (initialise)
        socket->write(EscPosCommands::initialize());
    co_return PosPrintResult(PosPrintResult::success);
}

QCoro::Task<std::optional<std::string>> NetworkPrinter::rawBytes(QByteArray bytes) {
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        co_return std::string("Printer not connected");
    m_socket->write(EscPosCommands::kanjiCancel() + bytes);
    co_return co_await drain();
}

QCoro::Task<std::optional<std::string>> NetworkPrinter::exactBytes(QByteArray bytes) {
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        co_return std::string("Printer not connected");
    m_socket->write(bytes);
    co_return co_await drain();
}

QCoro::Task<std::optional<std::string>> NetworkPrinter::drain() {
    QTcpSocket* socket = m_socket.get();
    while (socket->bytesToWrite() > 0) {
        if (socket->state() != QAbstractSocket::ConnectedState)
            co_return "Connection lost: " + socket->errorString().toStdString();
        SocketWait wait(socket, m_timeout);
        wait.on(&QIODevice::bytesWritten, opened);
        wait.on(&QAbstractSocket::disconnected, failed);
        const int outcome = co_await wait.outcome();
        if (m_socket.get() != socket)
            co_return std::string("Connection closed while sending");
        if (outcome == timedOut)
            co_return std::string("The printer stopped taking bytes");
        if (outcome == failed)
            co_return "Connection lost: " + socket->errorString().toStdString();
    }
    co_return co_await acknowledged();
}

QCoro::Task<std::optional<std::string>> NetworkPrinter::acknowledged() {
    // Bytes the system took may still sit in its queue when the printer
    // never reads them: only what the printer acknowledged is with it.
    QTcpSocket* socket = m_socket.get();
    const auto deadline = std::chrono::steady_clock::now() + m_timeout;
    for (;;) {
        if (socket->state() != QAbstractSocket::ConnectedState)
            co_return "Connection lost: " + socket->errorString().toStdString();
        const std::optional<long long> queued = unacknowledged(socket);
        if (!queued || *queued == 0)
            co_return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline)
            co_return std::string(notTaken);
        int outcome = timedOut;
        {
            SocketWait wait(socket, queuePoll);
            wait.on(&QAbstractSocket::disconnected, failed);
            outcome = co_await wait.outcome();
        }
        if (m_socket.get() != socket)
            co_return std::string("Connection closed while sending");
        if (outcome == failed)
            co_return "Connection lost: " + socket->errorString().toStdString();
    }
}

QCoro::Task<std::optional<std::string>> NetworkPrinter::hold(std::chrono::milliseconds duration) {
    QTcpSocket* socket = m_socket.get();
    if (!socket)
        co_return std::string("Printer not connected");
    int outcome = failed;
    if (socket->state() == QAbstractSocket::ConnectedState) {
        // Here the time limit running out is the good end: the printer kept
        // the connection for the whole hold.
        SocketWait wait(socket, duration);
        wait.on(&QAbstractSocket::disconnected, failed);
        outcome = co_await wait.outcome();
    }
    if (m_socket.get() != socket)
        co_return std::string("Connection closed while sending");
    if (outcome != timedOut || socket->state() != QAbstractSocket::ConnectedState)
        co_return "Connection lost: " + socket->errorString().toStdString();
    co_return std::nullopt;
}

void NetworkPrinter::disconnect() {
    if (!m_socket)
        return;
    m_socket->disconnect(); // no more signals to anything of ours
    m_socket->disconnectFromHost();
    m_socket->abort();
    m_socket.reset();
}
