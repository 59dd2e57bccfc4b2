#pragma once

#include "helpers/json.h"

#include <string>

// A screen to show, by name, with its arguments (the GUI maps names to screens).
struct Route {
    std::string name;
    Json arguments; // null when the screen takes none
};

namespace RouteNames {
// The sales screen; its argument is the order edit map, or null for a new sale.
inline constexpr const char* homeScreen = "HomeScreen";
inline constexpr const char* loginScreen = "LoginScreen";
inline constexpr const char* settingsScreen = "SettingsScreen";
// The kitchen display; its argument is {"title", "message"} of a received
// waiter notification, or null.
inline constexpr const char* kitchenDisplayPage = "KitchenDisplayPage";
} // namespace RouteNames

// The navigator as the non-GUI code sees it: a stack of screens.
class NavigatorState {
public:
    virtual ~NavigatorState() = default;
    virtual void push(const Route& route) = 0;
    // Replaces the top screen with a new one.
    virtual void pushReplacement(const Route& route) = 0;
    virtual void pop() = 0;
};

// The application's one global navigator key: the root hands its navigator to
// it; code without widgets (the sale processing, the LAN callback) reads it.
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
