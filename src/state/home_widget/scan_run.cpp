#include "state/home_widget/scan_run.h"

#include "helpers/clock.h"
#include "helpers/timers.h"

#include <algorithm>

ScanRun::ScanRun(QObject* parent) : QObject(parent) {}

bool ScanRun::key(const std::string& text, DateTime at, bool autoRepeat) {
    m_takenLast.reset();
    const bool begins = m_run.key(text, at, autoRepeat);
    wait();
    return begins;
}

void ScanRun::modifier(DateTime at, bool autoRepeat) {
    if (autoRepeat)
        return;
    m_run.modifier(at);
    wait();
}

bool ScanRun::isTakensReturn(DateTime at) const {
    return m_takenLast &&
           at.microsSinceEpoch() - m_takenLast->microsSinceEpoch() <= ScanBurst::maxGapMs * 1000LL;
}

void ScanRun::clear() {
    m_run.clear();
    ++m_serial;
}

static_assert(ScanRun::endMs <= 100, "a person's key held for the rule shows within 100 ms");

void ScanRun::wait() {
    const long long serial = ++m_serial;
    // From when the last press was made: it was handled late by as much
    // (the till busy, the window system slow), and the key after it is no
    // later for that. Never longer than endMs from now, whatever its place.
    const DateTime now = Clock::instance().now();
    const std::int64_t dueMicros =
        m_run.last().value_or(now).microsSinceEpoch() + endMs * 1000LL - now.microsSinceEpoch();
    const int dueMs = static_cast<int>(std::clamp<std::int64_t>((dueMicros + 999) / 1000, 0, endMs));
    Timers::singleShot(dueMs, this, [this, serial]() {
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
