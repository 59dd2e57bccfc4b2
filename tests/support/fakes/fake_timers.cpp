/*
 * Keeps one-shot waits in a list and runs them against the fake clock, which advance() and busy()
 * move. advance() steps the clock to each due time, so a callback sees its own time and can
 * schedule more within the same span. busy() jumps the whole span first, so its callbacks run
 * late. Waits due together fire in the order they were scheduled.
 */
#include "fake_timers.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

FakeTimers::FakeTimers(FakeClock& clock) : m_clock(clock) {
    Timers::setScheduler(this);
}

FakeTimers::~FakeTimers() {
    Timers::setScheduler(nullptr);
}

void FakeTimers::singleShot(int ms, QObject* context, std::function<void()> fn) {
    if (m_lateMs)
        ms += (*m_lateMs)(m_draw);
    // hasContext remembers that a context was given, since the QPointer turns null once that
    // object is destroyed and the callback must then be dropped.
    m_entries.push_back({m_clock.now().microsSinceEpoch() + ms * 1000LL, m_sequence++, context,
                         context != nullptr, std::move(fn)});
}

void FakeTimers::late(std::optional<std::pair<int, int>> ms, unsigned seed) {
    m_lateMs.reset();
    if (ms)
        m_lateMs.emplace(ms->first, ms->second);
    m_draw.seed(seed);
}

void FakeTimers::settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void FakeTimers::advance(int ms) {
    settle();
    const std::int64_t target = m_clock.now().microsSinceEpoch() + ms * 1000LL;
    for (;;) {
        auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
            return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
        });
        if (next == m_entries.end() || next->due > target)
            break;
        // Taken out of the list before it is called, since the callback may schedule another wait
        // and so reallocate m_entries.
        Entry entry = std::move(*next);
        m_entries.erase(next);
        m_clock.set(DateTime::fromMicrosSinceEpoch(entry.due, m_clock.now().isUtc()));
        if (!entry.hasContext || entry.context)
            entry.fn();
        settle();
    }
    m_clock.set(DateTime::fromMicrosSinceEpoch(target, m_clock.now().isUtc()));
}

void FakeTimers::busy(int ms, const std::function<void()>& meanwhile) {
    settle();
    m_clock.advanceMicros(ms * 1000LL);
    const std::int64_t now = m_clock.now().microsSinceEpoch();
    // Collected before any of them runs, so a wait scheduled by a callback, even one of 0 ms,
    // stays pending for a later call.
    std::vector<Entry> due;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    for (Entry& entry : due) {
        if (!entry.hasContext || entry.context)
            entry.fn();
    }
    if (meanwhile)
        meanwhile();
    settle();
}
