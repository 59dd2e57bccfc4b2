#include "state/home_widget/scan_run.h"

#include "helpers/clock.h"
#include "helpers/timers.h"

#include <algorithm>

ScanRun::ScanRun(QObject* parent) : QObject(parent) {}

bool ScanRun::key(const std::string& text, DateTime at, bool autoRepeat) {
    m_takenLast.reset();
    const bool begins = m_run.key(text, at, autoRepeat);
    wait(at);
    return begins;
}

void ScanRun::modifier(DateTime at, bool autoRepeat) {
    if (autoRepeat)
        return;
    m_run.modifier(at);
    wait(at);
}

bool ScanRun::isTakensReturn(DateTime at) const {
    return m_takenLast &&
           at.microsSinceEpoch() - m_takenLast->microsSinceEpoch() <= ScanBurst::maxGapMs * 1000LL;
}

void ScanRun::clear() {
    m_run.clear();
    m_hold.rebound();
    ++m_serial;
}

static_assert(ScanRun::endMs <= 100, "a person's key held for the rule shows within 100 ms");

void ScanRun::wait(DateTime at) {
    const long long serial = ++m_serial;
    m_hold.rebound(); // a key came: the bound counts from the next busy moment
    const Clock& clock = Clock::instance();
    const std::int64_t steady = clock.steadyMicros();
    // From when the last press was made: it was handled late by as much
    // (the till busy, the window system slow), and the key after it is no
    // later for that. Never longer than endMs from now, whatever its place.
    const DateTime now = clock.now();
    const std::int64_t lateMicros = now.microsSinceEpoch() - at.microsSinceEpoch();
    if (lateMicros > (handOverMs + busyMs) * 1000LL)
        m_hold.busy(steady);
    const std::int64_t dueMicros =
        m_run.last().value_or(now).microsSinceEpoch() + endMs * 1000LL - now.microsSinceEpoch();
    m_endDue = steady + std::clamp<std::int64_t>(dueMicros, 0, endMs * 1000LL);
    look(serial, steady);
}

void ScanRun::look(long long serial, std::int64_t from) {
    const std::int64_t untilMicros = std::max(m_endDue, m_hold.until()) - from;
    const int ms = static_cast<int>(std::clamp<std::int64_t>((untilMicros + 999) / 1000, 0, lookMs));
    const std::int64_t dueAt = from + ms * 1000LL;
    Timers::singleShot(ms, this, [this, serial, dueAt]() {
        if (serial != m_serial)
            return;
        // A wait that fired took its time at least, whatever a clock says.
        const std::int64_t now = std::max(Clock::instance().steadyMicros(), dueAt);
        m_hold.fired(dueAt, now);
        if (now < std::max(m_endDue, m_hold.until())) {
            look(serial, now);
            return;
        }
        // Keys handled late may be waiting behind this wait: they count first.
        QMetaObject::invokeMethod(
            this,
            [this, serial]() {
                if (serial == m_serial && m_run.last())
                    emit over(m_run.isBurst());
            },
            Qt::QueuedConnection);
    });
}
