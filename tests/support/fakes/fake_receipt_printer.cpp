/*
 * Plays a network receipt printer with plain sockets on the loopback address. Depending on the
 * mode, the constructor only binds, fills its own accept queue, or listens and starts a thread. In
 * run(), that thread alone accepts, reads and closes the clients' sockets. It shares m_connections
 * with the callers under m_mutex and signals m_changed when a connection begins or ends. A record
 * outlives its socket, so the bytes can be read afterwards.
 */
#include "fake_receipt_printer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

// A receiveBuffer of 0 keeps the system's default size.
int boundSocket(int receiveBuffer) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    // Port 0 lets the system pick a free port, which portOf() reads back.
    sockaddr_in address = loopback(0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("bind failed");
    return fd;
}

int portOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

} // namespace

FakeReceiptPrinter::FakeReceiptPrinter(Mode mode) : m_mode(mode) {
    // Set before listening, so every accepted connection has it. The system
    // raises a stalled printer's 1 to its smallest buffer.
    const int fd = boundSocket(mode == Mode::slowRead || mode == Mode::crawl ? 4096
                               : mode == Mode::stall                         ? 1
                                                                             : 0);
    m_port = portOf(fd);
    if (mode == Mode::refuse) {
        // Bound but not listening: a connection gets a reset, and no other
        // program can take the port while the fake lives.
        m_listener = fd;
        return;
    }
    if (::listen(fd, mode == Mode::hang ? 0 : 16) != 0)
        throw std::runtime_error("listen failed");
    m_listener = fd;
    if (mode == Mode::hang) {
        // One completed connection fills an accept queue of length 0; from then
        // on the system drops further connection attempts without an answer.
        for (int i = 0; i < 2; ++i) {
            // Non-blocking, so connect() returns at once and poll() limits the wait: up to 2
            // seconds for the first, which should complete, and 50 ms for the second, which may
            // get no answer.
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_in address = loopback(m_port);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
            pollfd p{filler, POLLOUT, 0};
            ::poll(&p, 1, i == 0 ? 2000 : 50);
            m_fillers.push_back(filler);
        }
        return;
    }
    // Started last, because run() reads m_listener without a lock.
    m_thread = std::thread([this]() { run(); });
}

FakeReceiptPrinter::~FakeReceiptPrinter() {
    // The thread is joined before the listener closes, since run() still polls it. It sees m_stop
    // after at most one round, a poll of 5 ms and a short pause. Modes refuse and hang have no
    // thread to join.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : m_fillers)
        ::close(fd);
    if (m_listener >= 0)
        ::close(m_listener);
}

void FakeReceiptPrinter::run() {
    std::vector<int> open;         // client sockets
    std::vector<size_t> openIndex; // their entries in m_connections
    char buffer[65536];
    while (!m_stop) {
        // Rebuilt each round: entry 0 is the listener and entry i belongs to open[i - 1]. Within a
        // round, new clients are only appended and closed ones only marked, so this match holds
        // until the sweep at the end.
        std::vector<pollfd> fds;
        fds.push_back({m_listener, POLLIN, 0});
        // A stalled printer does not watch its clients, so it does not notice them closing and
        // never marks them ended.
        if (m_mode != Mode::stall)
            for (int fd : open)
                fds.push_back({fd, POLLIN, 0});
        ::poll(fds.data(), fds.size(), 5);
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                std::lock_guard lock(m_mutex);
                if (m_connections.empty())
                    m_firstAccept = std::chrono::steady_clock::now();
                open.push_back(client);
                // Sockets leave `open` but records stay, so positions drift apart: when the first
                // of two clients has gone, open[0] is the second and openIndex[0] is 1.
                openIndex.push_back(m_connections.size());
                m_connections.emplace_back();
                m_changed.notify_all();
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const size_t k = i - 1;
            // A crawling printer takes 64 bytes and then pauses 10 ms, so a ticket of 4096 bytes
            // needs 64 rounds, at least 630 ms.
            const size_t chunk = m_mode == Mode::crawl ? crawlBytes : slow() ? 1024 : sizeof buffer;
            const ssize_t n = ::read(open[k], buffer, chunk);
            std::lock_guard lock(m_mutex);
            Connection& connection = m_connections[openIndex[k]];
            if (n > 0) {
                connection.bytes.append(buffer, n);
                connection.lastByte = std::chrono::steady_clock::now();
            } else {
                // Reached on an orderly end (0) as well as on a read error (below 0); both count
                // as ended.
                connection.ended = true;
                connection.closed = std::chrono::steady_clock::now();
                ::close(open[k]);
                open[k] = -1;
                m_changed.notify_all();
            }
        }
        // Runs after the reads, so bytes that came in this round restart the quiet time first.
        if (m_mode == Mode::reset)
            resetQuiet(open, openIndex);
        // Goes backwards so that erasing an entry does not shift those still to be checked.
        for (size_t k = open.size(); k-- > 0;) {
            if (open[k] < 0) {
                open.erase(open.begin() + static_cast<long>(k));
                openIndex.erase(openIndex.begin() + static_cast<long>(k));
            }
        }
        if (m_mode == Mode::crawl)
            std::this_thread::sleep_for(crawlPause);
        else if (slow())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int fd : open)
        ::close(fd);
}

void FakeReceiptPrinter::resetQuiet(std::vector<int>& open, const std::vector<size_t>& openIndex) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_mutex);
    for (size_t k = 0; k < open.size(); ++k) {
        if (open[k] < 0)
            continue;
        Connection& connection = m_connections[openIndex[k]];
        // The quiet time starts with the first bytes: a client that has sent nothing is left
        // alone, as its lastByte is unset and would look long past.
        if (connection.bytes.isEmpty() || now - connection.lastByte < resetAfterQuiet)
            continue;
        // Closing with a zero linger time sends a reset instead of an orderly end.
        const linger abortive{1, 0};
        ::setsockopt(open[k], SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        ::close(open[k]);
        open[k] = -1;
        connection.reset = true;
        connection.ended = true;
        connection.closed = now;
        m_changed.notify_all();
    }
}

bool FakeReceiptPrinter::slow() const {
    // The 700 ms run from the first connection of all, so a client that connects after 900 ms is
    // read at full speed from the start.
    return m_mode == Mode::slowRead && m_firstAccept != TimePoint{} &&
           std::chrono::steady_clock::now() - m_firstAccept < slowReadPeriod;
}

bool FakeReceiptPrinter::waitForEnded(size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    // The condition is checked before waiting, so connections that have already ended count and a
    // `count` of 0 returns true at once.
    return m_changed.wait_for(lock, limit, [&]() {
        size_t ended = 0;
        for (const auto& connection : m_connections)
            ended += connection.ended ? 1 : 0;
        return ended >= count;
    });
}

std::vector<FakeReceiptPrinter::Connection> FakeReceiptPrinter::connections() const {
    std::lock_guard lock(m_mutex);
    // Copied under the lock, so the caller can read it while the thread goes on.
    return m_connections;
}

size_t FakeReceiptPrinter::accepted() const {
    std::lock_guard lock(m_mutex);
    return m_connections.size();
}
