/*
 * Stands in for a checkout and its print question: each run logs its map and then waits on a gate
 * that finish() opens.
 */
#include "recording_checkout.h"

#include "fake_timers.h"

CheckoutRoutine RecordingCheckout::routine() {
    return [this](Json map) { return run(std::move(map)); };
}

QCoro::Task<void> RecordingCheckout::run(Json map) {
    m_maps.push_back(map.dump());
    // Shared by the list and the suspended run. Maps and gates grow together, so one index serves
    // both.
    auto gate = std::make_shared<EventGate>();
    m_gates.push_back(gate);
    co_await *gate;
}

size_t RecordingCheckout::running() const {
    size_t count = 0;
    for (const auto& gate : m_gates)
        count += gate->isOpen() ? 0 : 1;
    return count;
}

void RecordingCheckout::finish(size_t index) {
    m_gates.at(index)->open(0);
    FakeTimers::settle();
}

namespace {

QCoro::Task<bool> answerWith(bool answer) {
    co_return answer;
}

} // namespace

PrintQuestion ScriptedPrintQuestion::question() {
    return [this]() {
        ++asked;
        return answerWith(answer);
    };
}
