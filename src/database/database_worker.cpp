/*
 * Jobs pass through one queue guarded by m_mutex: post() appends and wakes the thread, and loop()
 * takes them from the front, so they run in posting order.
 */
#include "database/database_worker.h"

#include <future>

DatabaseWorker& DatabaseWorker::instance() {
    static DatabaseWorker worker;
    return worker;
}

DatabaseWorker::DatabaseWorker() : m_thread([this] { loop(); }) {}

// loop() leaves only once the queue is empty, so jobs still queued at the stop run before join()
// returns.
DatabaseWorker::~DatabaseWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void DatabaseWorker::post(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void DatabaseWorker::runBlocking(const std::function<void()>& job) {
    // A job posted from the worker itself would wait for the very thread that is blocked here, so
    // it runs at once.
    if (onWorkerThread()) {
        job();
        return;
    }
    std::promise<void> done;
    auto future = done.get_future();
    // Capturing by reference holds because this frame stays alive in future.get(), which also
    // rethrows the job's exception.
    post([&] {
        try {
            job();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    future.get();
}

void DatabaseWorker::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // The lock is already released here, so a job may itself post further jobs.
        job();
    }
}

namespace detail {
// Call it on the thread that awaits: a QObject belongs to the thread that creates it, and each
// thread gets its own at the first call.
QObject* resumeContext() {
    thread_local QObject* context = new QObject;
    return context;
}
} // namespace detail
