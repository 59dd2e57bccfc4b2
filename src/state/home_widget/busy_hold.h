#pragma once

#include <cstdint>
#include <optional>

// What a busy till holds: a wait that fires, or a key handled, much later
// than due shows the till was busy (stopped, or starved of the processor),
// and keys made meanwhile may still be with the window system. What waits
// on the keys is then held until settleMs after the till is free again,
// and a till busy again and again holds it no more than maxSettleMs from
// its first busy moment. Times are on the clock's steady line
// (Clock::steadyMicros).
class BusyHold {
public:
    // A wait that fires, or a key handled, this much later than due: the
    // till was busy. A loop at work fires a timer a few ms late.
    static constexpr int busyMs = 10;
    // After a busy moment, the window system has handed on what it held.
    static constexpr int settleMs = 50;
    static constexpr int maxSettleMs = 4 * settleMs;

    // The till was busy until `nowMicros`.
    void busy(std::int64_t nowMicros);
    // A wait due at `dueMicros` fired at `nowMicros`: busy when that late.
    void fired(std::int64_t dueMicros, std::int64_t nowMicros);
    // The bound counts from the next busy moment (a key came); what is held
    // stays held.
    void rebound() { m_busySince.reset(); }
    // Until when what waits is held; none held before it.
    std::int64_t until() const { return m_until; }

private:
    std::int64_t m_until = 0;
    std::optional<std::int64_t> m_busySince;
};
