#pragma once

#include <string>

// How a message on the message bar reads at a glance; the bar gives each kind
// its own colour.
enum class MessageKind { information, success, error, warning };

// What a screen's action comes to, as its state class hands it to the widget:
// done, or a message for the message bar with its kind (and how long it
// stays; 0 is the bar's default time).
class ScreenOutcome {
public:
    static ScreenOutcome done() { return ScreenOutcome(); }
    static ScreenOutcome message(std::string text, MessageKind kind = MessageKind::information,
                                 int durationMs = 0) {
        ScreenOutcome outcome;
        outcome.m_isMessage = true;
        outcome.m_text = std::move(text);
        outcome.m_kind = kind;
        outcome.m_durationMs = durationMs;
        return outcome;
    }

    bool isDone() const { return !m_isMessage; }
    const std::string& text() const { return m_text; }
    MessageKind kind() const { return m_kind; }
    int durationMs() const { return m_durationMs; }

    bool operator==(const ScreenOutcome&) const = default;

private:
    ScreenOutcome() = default;

    bool m_isMessage = false;
    std::string m_text;
    MessageKind m_kind = MessageKind::information;
    int m_durationMs = 0;
};
