/*
 * Hands out the installed speech engine, or a fallback whose speech always fails.
 */
#include "helpers/speech.h"

#include <stdexcept>

namespace {

class NoSpeech : public Speech {
public:
    QCoro::Task<void> speak(std::string, SpeechOptions) override {
        throw std::runtime_error("No speech engine is available");
        // Never reached, but it makes this a coroutine, so the error surfaces when the task is
        // awaited.
        co_return;
    }
};

Speech*& current() {
    static Speech* speech = nullptr;
    return speech;
}

} // namespace

Speech& Speech::instance() {
    static NoSpeech none;
    return current() ? *current() : none;
}

void Speech::setInstance(Speech* speech) {
    // Not owned: the engine must outlive its use here.
    current() = speech;
}
