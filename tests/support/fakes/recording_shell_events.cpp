/*
 * Appends messages and moves to lists instead of showing anything, and keeps the end callback of
 * the latest goTo for a test to fire. A move is stored before onNavigate runs, so that hook can
 * already see it.
 */
#include "recording_shell_events.h"

void RecordingShellEvents::showMessage(const std::string& text, MessageKind kind, int durationMs,
                                       const std::string& topic) {
    m_messages.push_back(Message{text, kind, durationMs, topic});
}

void RecordingShellEvents::goTo(const Route& route, std::function<void()> onEnded) {
    // A goTo without a callback also drops the one kept from before.
    m_lastOnEnded = std::move(onEnded);
    record(Move::goTo, route);
}

bool RecordingShellEvents::endLastRoute() {
    if (!m_lastOnEnded)
        return false;
    // Taken out and cleared before the call, so a callback that itself calls goTo can leave a new
    // one behind.
    auto onEnded = std::move(m_lastOnEnded);
    m_lastOnEnded = nullptr;
    onEnded();
    return true;
}

void RecordingShellEvents::replaceWith(const Route& route) {
    record(Move::replaceWith, route);
}

void RecordingShellEvents::goBack() {
    record(Move::goBack, Route{});
}

void RecordingShellEvents::record(Move move, const Route& route) {
    m_steps.push_back(Step{move, route});
    if (onNavigate)
        onNavigate();
}

std::vector<Route> RecordingShellEvents::routes() const {
    std::vector<Route> routes;
    for (const auto& step : m_steps)
        if (step.move != Move::goBack)
            routes.push_back(step.route);
    return routes;
}

std::string RecordingShellEvents::allMessages() const {
    std::string out;
    for (const auto& m : m_messages)
        out += m.text + "\n";
    return out;
}
