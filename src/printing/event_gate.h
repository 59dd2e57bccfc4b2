#pragma once

#include <QTimer>

#include <coroutine>
#include <optional>

// A one-shot gate that a coroutine awaits until some event opens it: the first
// open() gives the awaited value, later ones are ignored. Signals are wired to
// it before the operation that may emit them starts, so an event raised before
// the co_await is not lost. The waiter resumes from the event loop, never
// inside the emitting object's signal.
class EventGate {
public:
    EventGate() = default;
    EventGate(const EventGate&) = delete;
    EventGate& operator=(const EventGate&) = delete;

    void open(int value) {
        if (m_value)
            return;
        m_value = value;
        if (m_waiter) {
            auto waiter = m_waiter;
            m_waiter = {};
            QTimer::singleShot(0, [waiter]() { waiter.resume(); });
        }
    }

    bool isOpen() const { return m_value.has_value(); }

    auto operator co_await() {
        struct Awaiter {
            EventGate& gate;
            bool await_ready() const noexcept { return gate.m_value.has_value(); }
            void await_suspend(std::coroutine_handle<> handle) noexcept { gate.m_waiter = handle; }
            int await_resume() const noexcept { return *gate.m_value; }
        };
        return Awaiter{*this};
    }

private:
    std::optional<int> m_value;
    std::coroutine_handle<> m_waiter;
};
