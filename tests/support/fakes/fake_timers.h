#pragma once

#include "helpers/timers.h"
#include "pos_test.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <random>
#include <vector>

// One-shot waits driven by a FakeClock: nothing fires until the test moves
// time on with advance(), and then everything due fires in time order.
class FakeTimers : public Timers::Scheduler {
public:
    explicit FakeTimers(FakeClock& clock);
    ~FakeTimers() override;

    void singleShot(int ms, QObject* context, std::function<void()> fn) override;
    // A loaded till: every wait scheduled from now on fires `minMs` to
    // `maxMs` late (drawn from `seed`); none given, on time again.
    void late(std::optional<std::pair<int, int>> ms, unsigned seed = 1);

    // Moves the clock on by ms, firing every wait that falls due (also those
    // scheduled meanwhile), and handles the events they posted.
    void advance(int ms);
    // The main thread is busy for ms: the clock moves on while nothing
    // runs; then, in one pass as the event loop makes it, every wait that
    // fell due fires (late, in order), `meanwhile` runs (the input that came
    // in while it was busy, handled in the same pass), and only then are
    // posted events handled.
    void busy(int ms, const std::function<void()>& meanwhile = {});
    // Handles posted events (queued calls, deferred deletes) without moving time.
    static void settle();
    int pending() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry {
        std::int64_t due;
        long sequence;
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> fn;
    };
    FakeClock& m_clock;
    std::vector<Entry> m_entries;
    long m_sequence = 0;
    std::optional<std::uniform_int_distribution<int>> m_lateMs;
    std::mt19937 m_draw;
};
