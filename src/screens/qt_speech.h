#pragma once

#include "helpers/speech.h"

#include <QObject>

#include <memory>

class QTextToSpeech;

// Speech through Qt's text-to-speech engine. The engine is made at the first
// speech, not at start, so a machine without one costs nothing until then.
class QtSpeech : public QObject, public Speech {
    Q_OBJECT
public:
    explicit QtSpeech(QObject* parent = nullptr);
    ~QtSpeech() override;

    QCoro::Task<void> speak(std::string text, SpeechOptions options) override;

    // Our scale has normal speech at rate 0.5 and pitch 1.0; Qt's at 0.0 for
    // both, within -1.0 to 1.0.
    static double qtRate(double rate);
    static double qtPitch(double pitch);

    // How long the engine may take to begin speaking.
    static constexpr int startLimitMs = 5000;

private:
    QTextToSpeech* m_engine = nullptr;
};
