#pragma once

#include "screens/messenger_key.h"
#include "screens/navigator_key.h"
#include "shell/shell_events.h"

// The shell events of one window: through the window's navigator and message
// bar keys, so they reach whatever the window's root has mounted, and nothing
// once the root is gone.
class WindowShellEvents : public ShellEvents {
public:
    WindowShellEvents(NavigatorKey& navigatorKey, MessengerKey& messengerKey);

    void showMessage(const std::string& text, MessageKind kind, int durationMs = 0,
                     const std::string& topic = {}) override;
    void goTo(const Route& route, std::function<void()> onEnded = nullptr) override;
    void replaceWith(const Route& route) override;
    void goBack() override;

private:
    NavigatorKey& m_navigatorKey;
    MessengerKey& m_messengerKey;
};
