#pragma once

#include "model/register_model.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The answer of one past-register request that any number of callers await
// (a "Print" and then the closing's print): the first answer is kept and
// handed to every waiter, earlier or later. Copies share the one answer.
class PendingRegisters {
public:
    using Registers = std::vector<RegisterModel>;
    using Request = std::function<QCoro::Task<Registers>()>;

    // Not answered yet; fulfil() answers it.
    PendingRegisters();

    // Starts the request at once; a request that throws answers the empty
    // list, as a failed fetch does.
    static PendingRegisters start(Request request);

    // Answers every waiter; later answers are ignored.
    void fulfil(Registers registers) const;
    bool isReady() const { return m_shared->value.has_value(); }

    // The answer, once there is one. Waiters resume from the event loop.
    QCoro::Task<Registers> result() const;

private:
    struct Shared {
        std::optional<Registers> value;
        std::vector<std::coroutine_handle<>> waiters;
    };
    static QCoro::Task<Registers> wait(std::shared_ptr<Shared> shared);
    static QCoro::Task<void> run(PendingRegisters pending, Request request);

    std::shared_ptr<Shared> m_shared;
};
