#pragma once

#include "shell/shell_events.h"

#include <functional>
#include <string>
#include <vector>

// Shell events that only record what they were asked: the messages with their
// kinds, and every move between screens in order.
class RecordingShellEvents : public ShellEvents {
public:
    struct Message {
        std::string text;
        MessageKind kind = MessageKind::information;
        int durationMs = 0;
        std::string topic;
        bool operator==(const Message&) const = default;
    };
    enum class Move { goTo, replaceWith, goBack };
    struct Step {
        Move move;
        Route route; // empty for goBack
        bool operator==(const Step&) const = default;
    };

    void showMessage(const std::string& text, MessageKind kind, int durationMs = 0,
                     const std::string& topic = {}) override;
    void goTo(const Route& route, std::function<void()> onEnded = nullptr) override;
    // Runs the end callback of the last route opened with goTo (as if that
    // screen were closed); false when it had none or it already ran.
    bool endLastRoute();
    void replaceWith(const Route& route) override;
    void goBack() override;

    // Called after each move between screens.
    std::function<void()> onNavigate;

    const std::vector<Message>& messages() const { return m_messages; }
    // Forgets the messages so far.
    void clearMessages() { m_messages.clear(); }
    const std::vector<Step>& steps() const { return m_steps; }
    // The routes opened or replaced with, in order.
    std::vector<Route> routes() const;
    // Every message's text, one a line.
    std::string allMessages() const;

private:
    void record(Move move, const Route& route);

    std::function<void()> m_lastOnEnded;
    std::vector<Message> m_messages;
    std::vector<Step> m_steps;
};
