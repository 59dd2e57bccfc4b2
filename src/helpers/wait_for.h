#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <type_traits>

// Runs a task to completion in a nested event loop and gives its result,
// rethrowing what it threw (QCoro's own waitFor swallows an exception and
// never returns). For tests, benchmarks and start-up only.
namespace TaskRunner {

namespace detail {
template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, QEventLoop& loop, bool& done, std::optional<T>& result,
                        std::exception_ptr& error) {
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<void> driveVoid(QCoro::Task<void> task, QEventLoop& loop, bool& done,
                                   std::exception_ptr& error) {
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
} // namespace detail

template <typename T> T waitFor(QCoro::Task<T>&& task) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        auto driver = detail::driveVoid(std::move(task), loop, done, error);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        auto driver = detail::drive<T>(std::move(task), loop, done, result, error);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

} // namespace TaskRunner
