#include "state/home_widget/key_pace.h"

#include "helpers/clock.h"
#include "helpers/timers.h"

KeyPace::KeyPace(QObject* parent) : QObject(parent) {}

void KeyPace::key(const std::string& text, DateTime at, std::optional<std::string> typed) {
    if (!typed)
        typed = text.size() > m_text.size() && text.compare(0, m_text.size(), m_text) == 0
                    ? text.substr(m_text.size())
                    : text;
    m_run.key(*typed, at);
    m_text = text;
    m_burstLast.reset();
    m_lastKey = Clock::instance().now();
    m_ended = false;
    const long long key = ++m_keySerial;
    const long long burst = ++m_burstSerial;
    Timers::singleShot(burstEndMs, this, [this, burst]() {
        // Keys that came in while the till was busy are handled in the same
        // pass as this wait: only once they are is the burst known to be over.
        QMetaObject::invokeMethod(
            this,
            [this, burst]() {
                if (burst != m_burstSerial || m_ended || m_run.keys() < ScanBurst::minKeys)
                    return;
                m_ended = true;
                m_burstLast = m_run.last();
                emit burstEnded();
            },
            Qt::QueuedConnection);
    });
    Timers::singleShot(Timers::durations().typingRestMs, this, [this, key]() {
        if (key == m_keySerial)
            emit keysRested();
    });
}

void KeyPace::end() {
    m_ended = true;
    ++m_burstSerial;
    m_run.clear();
}

void KeyPace::hold() {
    m_ended = false;
    ++m_burstSerial;
    m_run.clear();
}

bool KeyPace::isBurstsReturn(DateTime at) const {
    return m_run.endsBurst(at);
}

bool KeyPace::isEndedBurstsReturn(DateTime at) const {
    return m_burstLast &&
           at.microsSinceEpoch() - m_burstLast->microsSinceEpoch() <= ScanBurst::maxGapMs * 1000LL;
}

std::optional<std::string> KeyPace::burstText() const {
    if (m_run.keys() < ScanBurst::minKeys)
        return std::nullopt;
    return m_run.text();
}

bool KeyPace::keysComing() const {
    return m_lastKey && Clock::instance().now().microsSinceEpoch() - m_lastKey->microsSinceEpoch() <
                            Timers::durations().typingRestMs * 1000LL;
}
