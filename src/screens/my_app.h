#pragma once

#include "screens/messenger_key.h"
#include "screens/navigator_key.h"
#include "screens/window_manager.h"
#include "screens/window_shell_events.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <string>

class AppNavigator;
class MessageBar;
class NotificationHelper;
class LocalServer;

// The application root of a window: its navigator (a stack of screens) with
// the message bar over it. At start it schedules the customer window, starts
// the notification helper and the LAN notification server, none of them
// awaited, and shows the home screen (the splash screen unless one is given).
class MyApp : public QWidget, public WindowListener {
    Q_OBJECT
public:
    using HomeFactory = std::function<QWidget*()>;

    // A root on the application's global keys (the main window); its shell
    // events are the installed ones while it lives.
    explicit MyApp(HomeFactory home = {}, QWidget* parent = nullptr);
    // A root on keys of its own (a secondary window keeps its own).
    MyApp(HomeFactory home, NavigatorKey& navigatorKey, MessengerKey& messengerKey,
          QWidget* parent = nullptr);
    ~MyApp() override;

    AppNavigator* navigator() const { return m_navigator; }
    MessageBar* messageBar() const { return m_messageBar; }
    ShellEvents& shellEvents() { return m_shellEvents; }
    LocalServer* localServer() const { return m_localServer; }

    // A LAN notification was shown: the kitchen display on top refreshes
    // with it; otherwise a display opens with it, when a screen is mounted
    // on this window's navigator.
    void onNotificationArrived(const std::string& title, const std::string& message);

    static constexpr const char* title = "Quorbel POS";

private:
    void initState();
    QCoro::Task<void> _setupMainWindow();
    QCoro::Task<void> _createNewWindow();
    QCoro::Task<void> startLanServer();

    NavigatorKey& m_navigatorKey;
    MessengerKey& m_messengerKey;
    WindowShellEvents m_shellEvents;
    AppNavigator* m_navigator;
    MessageBar* m_messageBar;
    NotificationHelper* m_notificationHelper = nullptr;
    LocalServer* m_localServer = nullptr;
};
