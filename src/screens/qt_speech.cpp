/*
 * Speaks a text through Qt and completes once the engine reports that it is speaking, not when the
 * speech ends. The engine is kept for later calls, and failures leave the coroutine as exceptions.
 */
#include "screens/qt_speech.h"

#include <QCoro/QCoroSignal>
#include <QLocale>
#include <QTextToSpeech>

#include <algorithm>
#include <stdexcept>

QtSpeech::QtSpeech(QObject* parent) : QObject(parent) {}

QtSpeech::~QtSpeech() = default;

// Doubles the distance from 0.5 and clamps it: 0.75 gives 0.5, while 1.2 gives 1.4, cut to 1.0.
double QtSpeech::qtRate(double rate) {
    return std::clamp((rate - 0.5) * 2.0, -1.0, 1.0);
}

double QtSpeech::qtPitch(double pitch) {
    return std::clamp(pitch - 1.0, -1.0, 1.0);
}

QCoro::Task<void> QtSpeech::speak(std::string text, SpeechOptions options) {
    if (!m_engine) {
        if (QTextToSpeech::availableEngines().isEmpty())
            throw std::runtime_error("No speech engine is available");
        m_engine = new QTextToSpeech(this);
    }
    if (m_engine->state() == QTextToSpeech::Error)
        throw std::runtime_error("The speech engine could not start: " +
                                 m_engine->errorString().toStdString());
    // Hyphens become the underscores of QLocale names, so "en-US" is read as "en_US".
    m_engine->setLocale(QLocale(QString::fromStdString(options.language).replace('-', '_')));
    m_engine->setVolume(options.volume);
    m_engine->setRate(qtRate(options.rate));
    m_engine->setPitch(qtPitch(options.pitch));
    m_engine->say(QString::fromStdString(text));
    while (m_engine->state() != QTextToSpeech::Speaking) {
        if (m_engine->state() == QTextToSpeech::Error)
            throw std::runtime_error("The speech engine failed: " + m_engine->errorString().toStdString());
        const auto changed =
            co_await qCoro(m_engine, &QTextToSpeech::stateChanged, std::chrono::milliseconds(startLimitMs));
        if (!changed)
            throw std::runtime_error("The speech did not start");
        // The signalled value decides here, so a speech that is already over when the coroutine
        // resumes still counts as started.
        if (*changed == QTextToSpeech::Speaking)
            break;
    }
}
