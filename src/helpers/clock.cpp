/*
 * Holds the process-wide clock pointer and the real system clock behind it.
 */
#include "helpers/clock.h"

#include <atomic>
#include <chrono>

namespace {
SystemClock g_system;
std::atomic<const Clock*> g_clock{&g_system};
} // namespace

const Clock& Clock::instance() {
    return *g_clock.load(std::memory_order_acquire);
}

void Clock::setInstance(const Clock* clock) {
    // The pointer is not owned: an installed clock must outlive its use. Release pairs with the
    // acquire in instance(), so readers see a fully built clock.
    g_clock.store(clock ? clock : &g_system, std::memory_order_release);
}

DateTime SystemClock::now() const {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return DateTime::fromMicrosSinceEpoch(us, false);
}

std::int64_t SystemClock::steadyMicros() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
