#pragma once

#include "shell/route_names.h"

#include <functional>

// A window's navigator as the shell events see it: a stack of screens.
class NavigatorState {
public:
    virtual ~NavigatorState() = default;
    // Shows the route's screen over the current one; onEnded, when given, runs
    // once that screen is popped or replaced.
    virtual void push(const Route& route, std::function<void()> onEnded = nullptr) = 0;
    // Replaces the top screen with a new one.
    virtual void pushReplacement(const Route& route) = 0;
    virtual void pop() = 0;
};

// The application's one global navigator key: the main window's root hands its
// navigator to it, and the main window's shell events go through it.
class NavigatorKey {
public:
    // The mounted navigator, or nullptr when none is mounted.
    NavigatorState* currentState() const { return m_state; }
    void attach(NavigatorState* state) { m_state = state; }
    void detach(NavigatorState* state) {
        if (m_state == state)
            m_state = nullptr;
    }

private:
    NavigatorState* m_state = nullptr;
};

NavigatorKey& navigatorKey();
