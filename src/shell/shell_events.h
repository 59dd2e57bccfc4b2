#pragma once

#include "shell/route_names.h"
#include "shell/screen_outcome.h"

#include <functional>
#include <string>

// How code without widgets steers the shell: tell the cashier something on
// the message bar, or move between screens. The GUI implements it over a
// window's navigator and message bar and installs the main window's one;
// tests install a recording one.
class ShellEvents {
public:
    virtual ~ShellEvents() = default;

    // Shows the text for the given time (the bar's default time when 0 or
    // less), replacing a message still shown. A message with a topic is
    // about what the cashier does right now: it shows at once, in place of
    // any message of its topic on show or waiting (see MessageBar).
    virtual void showMessage(const std::string& text, MessageKind kind, int durationMs = 0,
                             const std::string& topic = {}) = 0;
    // Opens the screen over the current one; onEnded, when given, runs once
    // that screen is closed or replaced (never when the window goes first).
    virtual void goTo(const Route& route, std::function<void()> onEnded = nullptr) = 0;
    // Replaces the current screen with the route's.
    virtual void replaceWith(const Route& route) = 0;
    // Closes the current screen, back to the one beneath (never the last one).
    virtual void goBack() = 0;

    // Shows an action's message; a done outcome shows nothing.
    void show(const ScreenOutcome& outcome);

    // The installed shell; while none is, one that does nothing, as code that
    // runs on after its window is gone must not fail for it.
    static ShellEvents& installed();
    static void install(ShellEvents* events);
    // Uninstalls the shell only when it is the one installed.
    static void uninstall(ShellEvents* events);
};
