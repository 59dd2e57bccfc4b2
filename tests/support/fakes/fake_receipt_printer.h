#pragma once

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// A receipt printer on 127.0.0.1 (ephemeral port) that records what each
// connection sent. It runs on a thread of its own, so it keeps reading while
// the test's event loop is busy with the client.
class FakeReceiptPrinter {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    enum class Mode {
        accept,   // reads everything at once
        slowRead, // a small receive window, read a little at a time at first
                  // (a printer busy printing), then at full speed
        crawl,    // a small receive window, read a little at a time for as
                  // long as the connection lasts (a long receipt being printed)
        stall,    // accepts, then never reads, with the smallest receive
                  // buffer the system allows: the system acknowledges
                  // the first KB or so of a ticket for it, then nothing
        refuse,   // the port is held but nothing listens: connections are refused
        hang,     // a full accept queue: connection attempts get no answer
        reset,    // reads, then resets the connection (a close with SO_LINGER
                  // 0) once the client has sent nothing for resetAfterQuiet:
                  // a printer that drops the ticket it was given
    };

    struct Connection {
        QByteArray bytes;
        TimePoint lastByte{};
        TimePoint closed{};
        bool ended = false; // the client closed its side
        bool reset = false; // the printer reset the connection (Mode::reset)
    };

    explicit FakeReceiptPrinter(Mode mode = Mode::accept);
    ~FakeReceiptPrinter();
    FakeReceiptPrinter(const FakeReceiptPrinter&) = delete;
    FakeReceiptPrinter& operator=(const FakeReceiptPrinter&) = delete;

    int port() const { return m_port; }
    // Blocks until `count` connections were closed by the client (or, in
    // Mode::reset, reset by the printer); false when the limit passes first.
    bool waitForEnded(size_t count, std::chrono::milliseconds limit);
    std::vector<Connection> connections() const;
    size_t accepted() const;

private:
    void run();
    bool slow() const;
    void resetQuiet(std::vector<int>& open, const std::vector<size_t>& openIndex);

    static constexpr std::chrono::milliseconds slowReadPeriod{700};
    // What a crawling printer reads at a time, and its pause between reads.
    static constexpr size_t crawlBytes = 64;
    static constexpr std::chrono::milliseconds crawlPause{10};
    static constexpr std::chrono::milliseconds resetAfterQuiet{50};

    Mode m_mode;
    int m_listener = -1;
    int m_port = 0;
    std::vector<int> m_fillers; // the connections that fill the accept queue
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Connection> m_connections;
    TimePoint m_firstAccept{}; // written and read on the printer's thread
    std::thread m_thread;
};
