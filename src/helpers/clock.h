#pragma once

#include "helpers/date_time.h"

#include <cstdint>

// The one source of "now". Tests install a fake that they advance.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;
    // Microseconds on a line that setting the wall clock does not move, for
    // measuring how late something came. A clock of a test's own: its time.
    virtual std::int64_t steadyMicros() const { return now().microsSinceEpoch(); }

    // The clock in use (the system clock unless a test installed another).
    static const Clock& instance();
    // Installs a clock for the process; nullptr restores the system clock.
    static void setInstance(const Clock* clock);

    // Local wall-clock now, in microseconds.
    static DateTime localNow() { return instance().now(); }
};

class SystemClock : public Clock {
public:
    DateTime now() const override;
    std::int64_t steadyMicros() const override;
};
