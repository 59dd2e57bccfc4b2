/*
 * Forwards shell requests to the navigator or message bar that the window's keys point to. Each
 * call asks its key afresh, so a newly mounted state is picked up and a missing one drops the
 * request. The keys are held by reference and must outlive this object.
 */
#include "screens/window_shell_events.h"

WindowShellEvents::WindowShellEvents(NavigatorKey& navigatorKey, MessengerKey& messengerKey)
    : m_navigatorKey(navigatorKey), m_messengerKey(messengerKey) {}

void WindowShellEvents::showMessage(const std::string& text, MessageKind kind, int durationMs,
                                    const std::string& topic) {
    // The bar takes the duration before the kind, the reverse of this method's own order.
    if (MessengerState* bar = m_messengerKey.currentState())
        bar->showMessage(text, durationMs, kind, topic);
}

// Without a navigator the route is dropped and onEnded is not called.
void WindowShellEvents::goTo(const Route& route, std::function<void()> onEnded) {
    if (NavigatorState* navigator = m_navigatorKey.currentState())
        navigator->push(route, std::move(onEnded));
}

void WindowShellEvents::replaceWith(const Route& route) {
    if (NavigatorState* navigator = m_navigatorKey.currentState())
        navigator->pushReplacement(route);
}

void WindowShellEvents::goBack() {
    if (NavigatorState* navigator = m_navigatorKey.currentState())
        navigator->pop();
}
