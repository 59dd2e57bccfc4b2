/*
 * Turns single key events into three signals: a burst has ended, the run is decided, the keys have
 * rested. Each key feeds the scan run and starts a rest wait. A run is closed by its own end, by a
 * key or press that does not join it, or by end() and hold(), and these ways all meet in
 * decided().
 */
#include "state/home_widget/key_pace.h"

#include "helpers/clock.h"
#include "helpers/timers.h"

#include <algorithm>
#include <cstdint>
#include <utility>

KeyPace::KeyPace(QObject* parent) : QObject(parent), m_run(new ScanRun(this)) {
    connect(m_run, &ScanRun::over, this, &KeyPace::over);
}

void KeyPace::over(bool burst) {
    if (burst && !m_ended) {
        // Marked ended before the signal, so a slot already sees isEnded(). burstEnded goes out
        // ahead of runDecided, so a held press acts after the burst has.
        m_ended = true;
        m_run->taken();
        emit burstEnded();
    }
    decided();
}

void KeyPace::decided() {
    // The exchange lets runDecided go out once per run, however many ways of closing it follow.
    if (!std::exchange(m_runOpen, false))
        return;
    emit runDecided();
}

void KeyPace::pressed(DateTime at, bool modifier, bool autoRepeat) {
    if (modifier && autoRepeat)
        return; // a held Shift's repeats keep no pace
    if (m_run->endedBy(at))
        over(m_run->run().isBurst());
    if (modifier)
        m_run->modifier(at);
}

bool KeyPace::pointerPressed(DateTime at) {
    if (!m_runOpen)
        return false;
    if (m_run->pressWaits(at))
        return true;
    over(m_run->run().isBurst());
    return false;
}

void KeyPace::key(const std::string& text, DateTime at, std::optional<std::string> typed, bool autoRepeat) {
    // With "12" in the box, a new text "123" gives "3". A text that does not extend the old one,
    // such as "12" after "123", counts as typed whole.
    if (!typed)
        typed = text.size() > m_text.size() && text.compare(0, m_text.size(), m_text) == 0
                    ? text.substr(m_text.size())
                    : text;
    m_run->key(*typed, at, autoRepeat);
    m_runOpen = true;
    m_text = text;
    m_lastKey = Clock::instance().now();
    m_ended = false;
    const long long key = ++m_keySerial;
    m_restHold.rebound();
    restIn(key, Timers::durations().typingRestMs);
}

void KeyPace::restIn(long long key, int ms) {
    const std::int64_t dueAt = Clock::instance().steadyMicros() + ms * 1000LL;
    Timers::singleShot(ms, this, [this, key, dueAt]() {
        if (key != m_keySerial)
            return;
        // A wait that fired took its time at least, whatever a clock says.
        const std::int64_t now = std::max(Clock::instance().steadyMicros(), dueAt);
        m_restHold.fired(dueAt, now);
        if (now < m_restHold.until()) {
            // The wait is rounded up so it cannot fire early: 1500 microseconds left become 2 ms.
            restIn(key, static_cast<int>((m_restHold.until() - now + 999) / 1000));
            return;
        }
        emit keysRested();
    });
}

void KeyPace::end() {
    m_ended = true;
    m_run->clear();
    decided();
}

void KeyPace::hold() {
    m_ended = false;
    m_run->clear();
    decided();
}

bool KeyPace::isBurstsReturn(DateTime at) const {
    return m_run->isBurstsReturn(at);
}

bool KeyPace::isEndedBurstsReturn(DateTime at) const {
    return m_run->isTakensReturn(at);
}

std::optional<std::string> KeyPace::burstText(std::optional<DateTime> returnAt) const {
    // A given Return must itself close the burst; without one, the run's own pace decides.
    if (returnAt ? !m_run->run().endsBurst(*returnAt) : !m_run->run().isBurst())
        return std::nullopt;
    return m_run->run().text();
}

bool KeyPace::keysComing() const {
    return m_lastKey && Clock::instance().now().microsSinceEpoch() - m_lastKey->microsSinceEpoch() <
                            Timers::durations().typingRestMs * 1000LL;
}
