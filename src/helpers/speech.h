#pragma once

#include <QCoro/QCoroTask>

#include <string>

// How a text is spoken: the numbers on the scale the callers use, where a
// rate of 0.5 and a pitch of 1.0 are the engine's normal speech.
struct SpeechOptions {
    std::string language = "en-US";
    double volume = 1.0;
    double rate = 0.5;
    double pitch = 1.0;

    bool operator==(const SpeechOptions&) const = default;
};

// Text to speech. The GUI installs an engine; while none is installed (or on a
// machine without one) speaking fails, which callers turn into a console line.
class Speech {
public:
    virtual ~Speech() = default;

    // Starts speaking the text and finishes once the speech has started, not
    // when it ends. Throws std::runtime_error when no engine is available or
    // the speech does not start.
    virtual QCoro::Task<void> speak(std::string text, SpeechOptions options) = 0;

    // The installed engine, or one that always fails.
    static Speech& instance();
    static void setInstance(Speech* speech);
};
