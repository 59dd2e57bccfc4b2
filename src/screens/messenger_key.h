#pragma once

#include "shell/screen_outcome.h"

#include <string>

// A window's message bar as the shell events see it: a transient line of text
// at the foot of the window.
class MessengerState {
public:
    virtual ~MessengerState() = default;
    // Shows the text in its kind's colour for the given time (the default
    // duration when 0 or less), replacing a message still shown; a message
    // with a topic also replaces one of its topic on show or waiting.
    virtual void showMessage(const std::string& text, int durationMs = 0,
                             MessageKind kind = MessageKind::information, const std::string& topic = {}) = 0;
};

// The main window's one message-bar key: the application root hands its
// message bar to it, and the main window's shell events go through it.
class MessengerKey {
public:
    MessengerState* currentState() const { return m_state; }
    void attach(MessengerState* state) { m_state = state; }
    void detach(MessengerState* state) {
        if (m_state == state)
            m_state = nullptr;
    }

private:
    MessengerState* m_state = nullptr;
};

MessengerKey& messengerKey();
