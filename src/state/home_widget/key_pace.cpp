#include "state/home_widget/key_pace.h"

#include "helpers/clock.h"
#include "helpers/timers.h"

#include <cstdint>
#include <functional>

namespace {

// Runs `rested` once `ms` passed with `rests` still true. A wait that fell
// due while the till was busy looks again ScanRun::settleMs later: keys made
// meanwhile may still be with the window system, and each one ends the rest.
void afterRest(QObject* context, int ms, std::function<bool()> rests, std::function<void()> rested) {
    const std::int64_t dueAt = Clock::instance().steadyMicros() + ms * 1000LL;
    Timers::singleShot(ms, context, [context, dueAt, rests = std::move(rests), rested = std::move(rested)]() {
        if (!rests())
            return;
        if (Clock::instance().steadyMicros() - dueAt > ScanRun::busyMs * 1000LL)
            afterRest(context, ScanRun::settleMs, rests, rested);
        else
            rested();
    });
}

} // namespace

KeyPace::KeyPace(QObject* parent) : QObject(parent), m_run(new ScanRun(this)) {
    connect(m_run, &ScanRun::over, this, [this](bool burst) {
        if (!burst || m_ended)
            return;
        m_ended = true;
        m_run->taken();
        emit burstEnded();
    });
}

void KeyPace::key(const std::string& text, DateTime at, std::optional<std::string> typed, bool autoRepeat) {
    if (!typed)
        typed = text.size() > m_text.size() && text.compare(0, m_text.size(), m_text) == 0
                    ? text.substr(m_text.size())
                    : text;
    m_run->key(*typed, at, autoRepeat);
    m_text = text;
    m_lastKey = Clock::instance().now();
    m_ended = false;
    const long long key = ++m_keySerial;
    afterRest(
        this, Timers::durations().typingRestMs, [this, key] { return key == m_keySerial; },
        [this] { emit keysRested(); });
}

void KeyPace::modifier(DateTime at, bool autoRepeat) {
    m_run->modifier(at, autoRepeat);
}

void KeyPace::end() {
    m_ended = true;
    m_run->clear();
}

void KeyPace::hold() {
    m_ended = false;
    m_run->clear();
}

bool KeyPace::isBurstsReturn(DateTime at) const {
    return m_run->isBurstsReturn(at);
}

bool KeyPace::isEndedBurstsReturn(DateTime at) const {
    return m_run->isTakensReturn(at);
}

std::optional<std::string> KeyPace::burstText(std::optional<DateTime> returnAt) const {
    if (returnAt ? !m_run->run().endsBurst(*returnAt) : !m_run->run().isBurst())
        return std::nullopt;
    return m_run->run().text();
}

bool KeyPace::keysComing() const {
    return m_lastKey && Clock::instance().now().microsSinceEpoch() - m_lastKey->microsSinceEpoch() <
                            Timers::durations().typingRestMs * 1000LL;
}
