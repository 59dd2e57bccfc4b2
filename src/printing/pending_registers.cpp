/*
 * Keeps one answer in a block shared by all copies and by the coroutines waiting on it. A waiter
 * that comes before the answer leaves its handle there for fulfil() to resume; a later one reads
 * the value without suspending.
 */
#include "printing/pending_registers.h"

#include "helpers/json.h"
#include "helpers/log.h"

#include <QTimer>

PendingRegisters::PendingRegisters() : m_shared(std::make_shared<Shared>()) {}

PendingRegisters PendingRegisters::start(Request request) {
    PendingRegisters pending;
    run(pending, std::move(request));
    return pending;
}

// Both parameters are taken by value: the coroutine's frame then keeps the shared block and the
// request's captures alive while the request is awaited.
QCoro::Task<void> PendingRegisters::run(PendingRegisters pending, Request request) {
    Registers registers;
    try {
        registers = co_await request();
    } catch (const std::exception& e) {
        Log::line("❌ Error fetching past registers: " + JsonUtil::exceptionText(e));
    }
    pending.fulfil(std::move(registers));
}

void PendingRegisters::fulfil(Registers registers) const {
    if (m_shared->value)
        return;
    m_shared->value = std::move(registers);
    std::vector<std::coroutine_handle<>> waiters;
    waiters.swap(m_shared->waiters);
    // Resumed through the event loop, so no waiter's code runs inside fulfil().
    for (auto waiter : waiters)
        QTimer::singleShot(0, [waiter]() { waiter.resume(); });
}

QCoro::Task<PendingRegisters::Registers> PendingRegisters::result() const {
    return wait(m_shared);
}

QCoro::Task<PendingRegisters::Registers> PendingRegisters::wait(std::shared_ptr<Shared> shared) {
    struct Awaiter {
        Shared& shared;
        bool await_ready() const noexcept { return shared.value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { shared.waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };
    co_await Awaiter{*shared};
    // A copy of our own: co_return of a non-const reference moves out of it,
    // which would leave the next waiter an empty list.
    Registers answer = *shared->value;
    co_return answer;
}
