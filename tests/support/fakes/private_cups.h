#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

// A cupsd of the test's own: its own configuration folder and spool, a local
// socket in that folder, and raw queues whose jobs land in files through a
// small capture backend. It dies with the test process and is stopped by
// its process id when the object goes.
class PrivateCups {
public:
    // The default queue; accepts jobs.
    static constexpr const char* receiptQueue = "receipt";
    // A second queue that accepts jobs.
    static constexpr const char* kitchenQueue = "kitchen";
    // A stopped queue that refuses jobs.
    static constexpr const char* pausedQueue = "paused";

    // Starts the server and waits until it answers; nothing (with the reason
    // in `whyNot`) when it cannot run here.
    static std::unique_ptr<PrivateCups> start(std::string& whyNot);
    ~PrivateCups();

    std::string socketPath() const;
    pid_t pid() const { return m_pid; }

    // The bytes the job left in the queue's capture file, once the backend
    // finished; nothing when the limit passes first.
    std::optional<QByteArray> waitForJob(const std::string& queue, int jobId,
                                         std::chrono::milliseconds limit) const;
    // The jobs that reached the queue's device so far.
    int capturedJobs(const std::string& queue) const;

private:
    PrivateCups() = default;
    std::string path(const char* relative) const;
    std::string logTail() const;
    void stop();

    QTemporaryDir m_dir;
    pid_t m_pid = -1;
};
