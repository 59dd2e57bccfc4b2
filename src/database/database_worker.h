#pragma once

#include <QMetaObject>
#include <QObject>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

// A background thread that runs jobs one at a time. instance() is the one on
// which all SQLite work of the process runs, started at the first database
// call; the SQL Server client owns workers of its own.
class DatabaseWorker {
public:
    static DatabaseWorker& instance();
    DatabaseWorker();
    DatabaseWorker(const DatabaseWorker&) = delete;
    DatabaseWorker& operator=(const DatabaseWorker&) = delete;
    void post(std::function<void()> job);
    // Runs a job on the worker and blocks until it is done (used only where no
    // event loop may run, such as tests tearing a store down).
    void runBlocking(const std::function<void()>& job);
    bool onWorkerThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

    ~DatabaseWorker();

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stop = false;
    std::thread m_thread;
};

namespace detail {
// An object living in the calling thread, on whose event loop a coroutine
// suspended on the worker is resumed.
QObject* resumeContext();
} // namespace detail

// Awaitable: runs a job on a worker (by default the database worker) and
// resumes the awaiting coroutine on its own thread's event loop with the
// job's result or error.
template <typename T> class DbCall {
public:
    explicit DbCall(std::function<T()> job, DatabaseWorker* worker = nullptr)
        : m_job(std::move(job)), m_worker(worker ? worker : &DatabaseWorker::instance()) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) {
        QObject* context = detail::resumeContext();
        m_worker->post([this, awaiting, context] {
            try {
                if constexpr (std::is_void_v<T>)
                    m_job();
                else
                    m_result.emplace(m_job());
            } catch (...) {
                m_error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                context, [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
        });
    }
    T await_resume() {
        if (m_error)
            std::rethrow_exception(m_error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_result);
    }

private:
    std::function<T()> m_job;
    DatabaseWorker* m_worker;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> m_result{};
    std::exception_ptr m_error;
};
