/*
 * Stands in as the global Speech instance and records a text only once its start has neither
 * failed nor is still held.
 */
#include "fake_speech.h"

#include <QCoro/QCoroSignal>

#include <stdexcept>

FakeSpeech::FakeSpeech() {
    Speech::setInstance(this);
}

FakeSpeech::~FakeSpeech() {
    // A fake installed later stays in place when this one dies.
    if (&Speech::instance() == this)
        Speech::setInstance(nullptr);
}

QCoro::Task<void> FakeSpeech::speak(std::string text, SpeechOptions options) {
    if (!m_error.empty())
        throw std::runtime_error(m_error);
    if (m_held) {
        ++m_waiting;
        co_await qCoro(this, &FakeSpeech::released);
        --m_waiting;
    }
    m_spoken.push_back(Utterance{std::move(text), options});
}

void FakeSpeech::release() {
    emit released();
}
