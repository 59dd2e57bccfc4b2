#pragma once

#include "api/connectivity_monitor.h"
#include "helpers/json.h"
#include "state/push/push_message_handler.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Settings;
class ShellEvents;
class WebSocketService;

// The top bar's state: the opening work every screen with the bar runs (the
// location and register checks, the weighing mode, the push socket, the
// connectivity status), and what its buttons and menu do.
class TopBarWidgetState : public QObject {
    Q_OBJECT
public:
    using RegisterCheck = std::function<QCoro::Task<Json>(long long locationId)>;

    // What the state talks to; each one left empty is the real one.
    struct Collaborators {
        RegisterCheck getCurrentRegister; // RegisterService::getCurrentRegister
        Settings* settings = nullptr;
        ShellEvents* shell = nullptr;                 // the installed one, at each use
        std::shared_ptr<ConnectivityMonitor> monitor; // the platform's
        WebSocketService* socket = nullptr;           // the process's push socket
        std::function<std::string()> routeName;       // of the route holding the bar
        PushMessageHandler::Collaborators push;       // for the message handler
    };

    // One item of the bar's row or of its menu: the permission key that
    // hides it, its label (a word key for most row items) and its value.
    struct Item {
        const char* key;
        const char* label;
        const char* value;
    };
    static const std::vector<Item>& rowItems();
    static const std::vector<Item>& menuEntries();

    explicit TopBarWidgetState(QObject* parent = nullptr);
    explicit TopBarWidgetState(Collaborators with, QObject* parent = nullptr);
    // Cancels the connectivity subscription.
    ~TopBarWidgetState() override;

    // How the bar learns the name of the route holding it, once it is on one.
    void setRouteName(std::function<std::string()> routeName) { m_with.routeName = std::move(routeName); }
    bool hasRouteName() const { return static_cast<bool>(m_with.routeName); }

    // The opening work, each step started without waiting for the one before
    // (the push socket waits for the bar's first frame: startPushSocket()).
    void initState();
    QCoro::Task<void> _loadLocationAndCheckRegister();
    void _getWeightScale();
    void _checkInitialConnection();
    void _updateStatus(const Connectivity& connectivity);
    // Registers with the push socket when the setting enables it.
    void startPushSocket();
    void _initializeWebSocket();
    // The registration message from the login settings.
    Json registrationMessage() const;

    // The row's actions.
    void goHome();
    void openRoute(const char* route);
    QCoro::Task<void> toggleWeightScale();
    QCoro::Task<void> changeLanguage();
    // A menu entry's value; an unknown one does nothing.
    QCoro::Task<void> select(std::string value);
    QCoro::Task<void> logOut();

    // "Checking", then "Online" or "Offline".
    const std::string& status() const { return m_status; }
    // "Qty" or "Price"; none until read.
    const std::optional<std::string>& weighingMode() const { return m_weighingMode; }
    // The label of the weighing toggle.
    std::string weighingLabel() const;

signals:
    void changed();
    // No register is open at the location: the open-register dialog is due.
    void openRegisterRequested(long long locationId, std::optional<std::string> cashReturned);

private:
    static QCoro::Task<void> checkRegister(QPointer<TopBarWidgetState> self, RegisterCheck check,
                                           long long locationId);
    Settings& settings() const;
    ShellEvents& shell() const;
    ConnectivityMonitor& monitor() const;

    Collaborators m_with;
    std::string m_status = "Checking";
    std::optional<std::string> m_weighingMode;
    std::optional<int> m_subscription;
};
