#include "state/home_widget/key_pace.h"

#include "helpers/clock.h"
#include "helpers/timers.h"

#include <QString>

#include <utility>

KeyPace::KeyPace(QObject* parent) : QObject(parent) {}

void KeyPace::key(const std::string& text, DateTime at) {
    // A run begins the text when its first key left one character: the box
    // was empty, or its text selected and so replaced.
    if (m_run.key({}, at))
        m_runMakesText = QString::fromStdString(text).size() <= 1;
    m_lastKey = Clock::instance().now();
    m_ended = false;
    const long long key = ++m_keySerial;
    const long long burst = ++m_burstSerial;
    Timers::singleShot(burstEndMs, this, [this, burst]() {
        if (burst != m_burstSerial || m_ended)
            return;
        if (m_runMakesText && m_run.keys() >= ScanBurst::minKeys) {
            m_ended = true;
            emit burstEnded();
        }
    });
    Timers::singleShot(Timers::durations().typingRestMs, this, [this, key]() {
        if (key == m_keySerial)
            emit keysRested();
    });
}

void KeyPace::end() {
    m_ended = true;
    ++m_burstSerial;
}

void KeyPace::hold() {
    m_ended = false;
    ++m_burstSerial;
}

bool KeyPace::keysComing() const {
    return m_lastKey && Clock::instance().now().microsSinceEpoch() - m_lastKey->microsSinceEpoch() <
                            Timers::durations().typingRestMs * 1000LL;
}

std::shared_ptr<KeyPace::Entered> KeyPace::enter(const std::string& typed) {
    auto entered = std::make_shared<Entered>();
    entered->typed = typed;
    m_entered = entered;
    Timers::singleShot(Timers::durations().enteredCodeOfferMs, this,
                       [this, quiet = std::weak_ptr<Entered>(entered)]() {
                           const std::shared_ptr<Entered> entered = quiet.lock();
                           if (!entered || entered != m_entered)
                               return;
                           entered->quiet = true;
                           emit enteredQuiet();
                       });
    return entered;
}

std::shared_ptr<KeyPace::Entered> KeyPace::takeEntered() {
    return std::exchange(m_entered, nullptr);
}
