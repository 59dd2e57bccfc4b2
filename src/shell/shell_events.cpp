/*
 * Keeps the one shell that widget-free code talks to, as a plain pointer that is not owned. With
 * none installed, calls land on an object whose methods do nothing, so callers need no null check.
 */
#include "shell/shell_events.h"

namespace {

class NoShell : public ShellEvents {
public:
    void showMessage(const std::string&, MessageKind, int, const std::string&) override {}
    void goTo(const Route&, std::function<void()>) override {}
    void replaceWith(const Route&) override {}
    void goBack() override {}
};

ShellEvents*& current() {
    static ShellEvents* events = nullptr;
    return events;
}

} // namespace

void ShellEvents::show(const ScreenOutcome& outcome) {
    if (!outcome.isDone())
        showMessage(outcome.text(), outcome.kind(), outcome.durationMs());
}

ShellEvents& ShellEvents::installed() {
    static NoShell none;
    return current() ? *current() : none;
}

void ShellEvents::install(ShellEvents* events) {
    current() = events;
}

// If a second shell was installed in the meantime, the first one's late uninstall leaves it in
// place.
void ShellEvents::uninstall(ShellEvents* events) {
    if (current() == events)
        current() = nullptr;
}
