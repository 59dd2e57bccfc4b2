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
    // Closes the LAN server's connections, joins its thread and drops the
    // calls it handed on that are still waiting; the window goes on without.
    void stopLanServer();

    // A LAN notification was shown: the kitchen display on top refreshes
    // with it; otherwise a display opens with it, when a screen is mounted
    // on this window's navigator. The main window opens none before a user
    // has logged in: the display shows the held orders and their actions.
    void onNotificationArrived(const std::string& title, const std::string& message);
    // Whether a user has logged in on this window: the sales screen is in
    // its stack with no login screen opened over it since.
    bool loggedIn() const;

    static constexpr const char* title = "Quorbel POS";

private:
    void initState();
    QCoro::Task<void> _setupMainWindow();
    QCoro::Task<void> _createNewWindow();
    QCoro::Task<void> startLanServer();
    // Tells the cashier that waiter calls are off, and that the last product
    // load was cut short, once the sales screen is on show.
    void showHeldNotices();

    // The main window's root (on the global keys), not a customer window's.
    const bool m_mainWindow;
    NavigatorKey& m_navigatorKey;
    MessengerKey& m_messengerKey;
    WindowShellEvents m_shellEvents;
    AppNavigator* m_navigator;
    MessageBar* m_messageBar;
    NotificationHelper* m_notificationHelper = nullptr;
    LocalServer* m_localServer = nullptr;
    // Why waiter calls are off, until the sales screen has shown it.
    std::string m_portNotice;
    // A product load cut short in an earlier run, read at the start.
    std::string m_cutLoadNotice;
};
