// A flood on a LAN notification port from many loopback addresses, as a
// process of its own, for the LAN server's flood tests and probes by hand.
// Not part of the product.
//
//   lan-flood --port PORT [--shape idle|drip] [--addresses N] [--first K]
//             [--connections C] [--seconds S]
//
// Holds C connections (default 1000) to 127.0.0.1:PORT from 127.0.0.K to
// 127.0.0.(K+N-1) in turn (default 2 and 100), each opened again at once when
// the server closes it, so the flood runs as fast as the server takes it.
// idle: a connection sends nothing. drip: it sends a request line at once
// and then a byte of headers every 100 ms, never finishing. Writes "started"
// once every connection was asked for, and at the end (after S seconds,
// default 5) "connections M", the connections the server took; then exits,
// closing them all.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

struct Slot {
    int fd = -1;
    bool connected = false;
    SteadyClock::time_point nextDrip{};
};

struct Flood {
    int port = 0;
    bool drip = false;
    int addresses = 100;
    int first = 2;
    int connections = 1000;
    int seconds = 5;
};

bool parse(int argc, char** argv, Flood& flood) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--port")
            flood.port = std::atoi(value.c_str());
        else if (name == "--shape" && (value == "idle" || value == "drip"))
            flood.drip = value == "drip";
        else if (name == "--addresses")
            flood.addresses = std::atoi(value.c_str());
        else if (name == "--first")
            flood.first = std::atoi(value.c_str());
        else if (name == "--connections")
            flood.connections = std::atoi(value.c_str());
        else if (name == "--seconds")
            flood.seconds = std::atoi(value.c_str());
        else
            return false;
    }
    return flood.port > 0 && flood.addresses > 0 && flood.first > 0 && flood.first + flood.addresses <= 255 &&
           flood.connections > 0 && flood.seconds > 0;
}

} // namespace

int main(int argc, char** argv) {
    Flood flood;
    if (argc % 2 == 0 || !parse(argc, argv, flood)) {
        std::fprintf(stderr, "usage: lan-flood --port PORT [--shape idle|drip] [--addresses N] [--first K] "
                             "[--connections C] [--seconds S]\n");
        return 2;
    }
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);

    const std::string head = "POST /receive HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(flood.port));
    const int poller = ::epoll_create1(EPOLL_CLOEXEC);
    std::vector<Slot> places(static_cast<size_t>(flood.connections));
    std::vector<size_t> closed;
    for (size_t i = 0; i < places.size(); ++i)
        closed.push_back(i);
    long taken = 0;
    unsigned turn = 0;

    const auto open = [&](size_t i) {
        Slot& slot = places[i];
        slot.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (slot.fd < 0)
            return false;
        // The port is chosen at connect, so one address's ports last.
        const int one = 1;
        ::setsockopt(slot.fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(INADDR_LOOPBACK - 1 + static_cast<uint32_t>(flood.first) +
                                     turn++ % static_cast<unsigned>(flood.addresses));
        epoll_event event{};
        event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
        event.data.u64 = i;
        if (::bind(slot.fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
            (::connect(slot.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) ||
            ::epoll_ctl(poller, EPOLL_CTL_ADD, slot.fd, &event) != 0) {
            ::close(slot.fd);
            slot.fd = -1;
            return false;
        }
        slot.connected = false;
        return true;
    };
    const auto drop = [&](size_t i) {
        ::close(places[i].fd);
        places[i].fd = -1;
        closed.push_back(i);
    };

    const auto start = SteadyClock::now();
    const auto end = start + std::chrono::seconds(flood.seconds);
    bool announced = false;
    std::vector<epoll_event> events(256);
    char sink[4096];
    while (SteadyClock::now() < end) {
        // Every connection the server closed goes again at once.
        std::vector<size_t> again;
        again.swap(closed);
        for (size_t i : again)
            if (!open(i))
                closed.push_back(i);
        if (!announced) {
            announced = true;
            std::printf("started\n");
            std::fflush(stdout);
        }
        const int n = ::epoll_wait(poller, events.data(), static_cast<int>(events.size()), 5);
        const auto now = SteadyClock::now();
        for (int k = 0; k < n; ++k) {
            const size_t i = events[static_cast<size_t>(k)].data.u64;
            Slot& slot = places[i];
            if (slot.fd < 0)
                continue;
            const uint32_t what = events[static_cast<size_t>(k)].events;
            if (what & (EPOLLERR | EPOLLHUP | EPOLLRDHUP)) {
                drop(i);
                continue;
            }
            if (what & EPOLLIN) {
                const ssize_t got = ::recv(slot.fd, sink, sizeof sink, MSG_DONTWAIT);
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                    drop(i);
                    continue;
                }
            }
            if ((what & EPOLLOUT) && !slot.connected) {
                slot.connected = true;
                ++taken;
                epoll_event event{};
                event.events = EPOLLIN | EPOLLRDHUP;
                event.data.u64 = i;
                ::epoll_ctl(poller, EPOLL_CTL_MOD, slot.fd, &event);
                if (flood.drip) {
                    (void)::send(slot.fd, head.data(), head.size(), MSG_NOSIGNAL);
                    slot.nextDrip = now + std::chrono::milliseconds(100);
                }
            }
        }
        if (flood.drip)
            for (Slot& slot : places)
                if (slot.fd >= 0 && slot.connected && now >= slot.nextDrip) {
                    (void)::send(slot.fd, "X", 1, MSG_NOSIGNAL);
                    slot.nextDrip = now + std::chrono::milliseconds(100);
                }
    }
    std::printf("connections %ld\n", taken);
    std::fflush(stdout);
    return 0;
}
