// A flood on a LAN notification port from many loopback addresses, as a
// process of its own, for the LAN server's flood tests and probes by hand.
// Not part of the product.
//
//   lan-flood --port PORT [--shape SHAPE] [--addresses N] [--first K]
//             [--connections C] [--seconds S] [--key KEY]
//
// Holds C connections (default 1000) to 127.0.0.1:PORT from the N loopback
// addresses 127.0.0.0 + K to 127.0.0.0 + K + N - 1 in turn (default 2 and
// 100, so 127.0.0.2 to 127.0.0.101; 1,000 addresses run on into 127.0.3.x),
// each opened again at once when the server closes it, so the flood runs as
// fast as the server takes it. What a connection does, by shape:
//   idle       sends nothing
//   drip       a request line at once, then a byte of headers every 100 ms
//   slowloris  a well-formed request head one byte every 20 ms, never ending
//   junk       2 KB of junk bytes at once, then nothing
//   halfclosed a request cut short in its body, then shuts its sending side
//   biglength  a whole head declaring a body of 25 digits' length
//   whole      a whole notification with a small body, then closes at once
//              without reading the answer
//   whole8k    the same with a body of 8 KB
//   whole8kemoji the same with a message of colour emoji
// With --key, whole requests carry it as the notification key.
// Writes "started" once every connection was asked for, and at the end
// (after S seconds, default 5) "connections M answered A", the connections
// the server took and how many of them were answered (an HTTP status line
// came back); then exits, closing them all.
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
#include <random>
#include <string>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

struct Shape {
    const char* name;
    std::string opening;              // sent as soon as the connection is made
    std::string dripped;              // then sent a byte at a time,
    size_t repeatFrom = 0;            // going on from here once at its end
    std::chrono::milliseconds every{0}; // the pace of the dripped bytes
    bool shutWrite = false;           // ends its sending side after the opening
    bool closeAtOnce = false;         // closes right after the opening
};

std::string junk() {
    // Bytes as a broken or hostile program sends them, but never the blank
    // line that would end a head: the server cannot tell it from a slow one.
    std::mt19937 random(7);
    std::string bytes;
    while (bytes.size() < 2048) {
        const char c = static_cast<char>(random() & 0xff);
        if (c != '\r' && c != '\n')
            bytes += c;
        else if (random() % 8 == 0)
            bytes += "\r\n";
    }
    return bytes;
}

// A whole notification whose body is `size` bytes long, its message of
// 'm's or of colour emoji (four bytes each, the 63 animals in turn).
std::string wholeRequest(size_t size, const std::string& key, bool emoji = false) {
    std::string body = R"({"title":"Flood","message":")";
    const size_t room = size > body.size() + 2 ? size - body.size() - 2 : 1;
    if (emoji) {
        for (size_t i = 0; i + 4 <= room; i += 4) {
            const char32_t point = 0x1F400 + static_cast<char32_t>(i / 4 % 63);
            body += static_cast<char>(0xF0 | (point >> 18));
            body += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            body += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            body += static_cast<char>(0x80 | (point & 0x3F));
        }
    } else {
        body += std::string(room, 'm');
    }
    body += "\"}";
    std::string request = "POST /receive HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    if (!key.empty())
        request += "X-Notification-Key: " + key + "\r\n";
    return request + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::vector<Shape> shapes(const std::string& key) {
    const std::string head = "POST /receive HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    return {
        {"idle", "", "", 0, {}, false},
        {"drip", head, "X", 0, std::chrono::milliseconds(100), false},
        {"slowloris", "", head + "X-Padding: a\r\n", head.size(), std::chrono::milliseconds(20), false},
        {"junk", junk(), "", 0, {}, false},
        {"halfclosed", head + "Content-Type: application/json\r\nContent-Length: 40\r\n\r\n{\"title\":", "", 0, {},
         true},
        {"biglength", head + "Content-Length: 1000000000000000000000000\r\n\r\n", "", 0, {}, false},
        {"whole", wholeRequest(40, key), "", 0, {}, false, true},
        {"whole8k", wholeRequest(8192, key), "", 0, {}, false, true},
        {"whole8kemoji", wholeRequest(8192, key, true), "", 0, {}, false, true},
    };
}

struct Slot {
    int fd = -1;
    bool connected = false;
    bool answered = false;
    size_t dripped = 0;
    SteadyClock::time_point nextDrip{};
};

struct Flood {
    int port = 0;
    Shape shape;
    int addresses = 100;
    int first = 2;
    int connections = 1000;
    int seconds = 5;
};

bool parse(int argc, char** argv, Flood& flood) {
    // The key first: the shapes' requests are made with it.
    std::string key;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--key")
            key = argv[i + 1];
    const std::vector<Shape> known = shapes(key);
    flood.shape = known.front();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--port") {
            flood.port = std::atoi(value.c_str());
        } else if (name == "--shape") {
            bool found = false;
            for (const Shape& shape : known)
                if (value == shape.name) {
                    flood.shape = shape;
                    found = true;
                }
            if (!found)
                return false;
        } else if (name == "--addresses") {
            flood.addresses = std::atoi(value.c_str());
        } else if (name == "--first") {
            flood.first = std::atoi(value.c_str());
        } else if (name == "--connections") {
            flood.connections = std::atoi(value.c_str());
        } else if (name == "--seconds") {
            flood.seconds = std::atoi(value.c_str());
        } else if (name != "--key") {
            return false;
        }
    }
    return flood.port > 0 && flood.addresses > 0 && flood.first > 0 && flood.first + flood.addresses <= 65535 &&
           flood.connections > 0 && flood.seconds > 0;
}

} // namespace

int main(int argc, char** argv) {
    Flood flood;
    if (argc % 2 == 0 || !parse(argc, argv, flood)) {
        std::fprintf(stderr,
                     "usage: lan-flood --port PORT [--shape idle|drip|slowloris|junk|halfclosed|biglength|"
                     "whole|whole8k|whole8kemoji] [--addresses N] [--first K] [--connections C] [--seconds S] "
                     "[--key KEY]\n");
        return 2;
    }
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);

    const Shape& shape = flood.shape;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(flood.port));
    const int poller = ::epoll_create1(EPOLL_CLOEXEC);
    std::vector<Slot> places(static_cast<size_t>(flood.connections));
    std::vector<size_t> closed;
    for (size_t i = 0; i < places.size(); ++i)
        closed.push_back(i);
    long taken = 0, answered = 0;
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
        from.sin_addr.s_addr = htonl((INADDR_LOOPBACK & 0xffff0000u) + static_cast<uint32_t>(flood.first) +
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
        slot.answered = false;
        slot.dripped = 0;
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
            if (what & EPOLLIN) {
                // An answer that came before the close counts.
                const ssize_t got = ::recv(slot.fd, sink, sizeof sink, MSG_DONTWAIT);
                if (got > 0 && !slot.answered && std::strncmp(sink, "HTTP/1.", 7) == 0) {
                    slot.answered = true;
                    ++answered;
                }
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                    drop(i);
                    continue;
                }
            }
            if (what & (EPOLLERR | EPOLLHUP | EPOLLRDHUP)) {
                drop(i);
                continue;
            }
            if ((what & EPOLLOUT) && !slot.connected) {
                slot.connected = true;
                ++taken;
                epoll_event event{};
                event.events = EPOLLIN | EPOLLRDHUP;
                event.data.u64 = i;
                ::epoll_ctl(poller, EPOLL_CTL_MOD, slot.fd, &event);
                if (!shape.opening.empty())
                    (void)::send(slot.fd, shape.opening.data(), shape.opening.size(), MSG_NOSIGNAL);
                if (shape.shutWrite)
                    ::shutdown(slot.fd, SHUT_WR);
                if (shape.closeAtOnce) {
                    drop(i);
                    continue;
                }
                slot.nextDrip = now + shape.every;
            }
        }
        if (!shape.dripped.empty())
            for (Slot& slot : places)
                if (slot.fd >= 0 && slot.connected && now >= slot.nextDrip) {
                    const size_t size = shape.dripped.size(), from = shape.repeatFrom;
                    const size_t at = slot.dripped < size ? slot.dripped : from + (slot.dripped - from) % (size - from);
                    const char byte = shape.dripped[at];
                    ++slot.dripped;
                    (void)::send(slot.fd, &byte, 1, MSG_NOSIGNAL);
                    slot.nextDrip = now + shape.every;
                }
    }
    std::printf("connections %ld answered %ld\n", taken, answered);
    std::fflush(stdout);
    return 0;
}
