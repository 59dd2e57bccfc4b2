#pragma once

#include "helpers/speech.h"

#include <QObject>

#include <string>
#include <vector>

// A speech engine that records what it was asked to say. It can fail every
// start (no engine), or hold each start until released, so a test sees what
// waits for the speech to begin. Installs itself while it lives.
class FakeSpeech : public QObject, public Speech {
    Q_OBJECT
public:
    struct Utterance {
        std::string text;
        SpeechOptions options;
        bool operator==(const Utterance&) const = default;
    };

    FakeSpeech();
    ~FakeSpeech() override;

    QCoro::Task<void> speak(std::string text, SpeechOptions options) override;

    // Every start fails with this text while it is not empty.
    void failWith(std::string error) { m_error = std::move(error); }
    // Starts wait for release() while held.
    void hold(bool held) { m_held = held; }
    // Lets every held start go on.
    void release();

    const std::vector<Utterance>& spoken() const { return m_spoken; }
    // Starts waiting for release().
    int waiting() const { return m_waiting; }

signals:
    void released();

private:
    std::vector<Utterance> m_spoken;
    std::string m_error;
    bool m_held = false;
    int m_waiting = 0;
};
