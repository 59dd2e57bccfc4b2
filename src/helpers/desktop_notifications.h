#pragma once

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <map>
#include <optional>
#include <string>

// Desktop toasts: freedesktop notifications over D-Bus. Where no notification
// service answers (no session bus, no service, an error), the toast becomes a
// console line and the program goes on; nothing here ever waits long.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    struct Identity {
        std::string appName;
        std::string appUserModelId;
        std::string guid;
    };
    // Receives the payload of a clicked toast ("null" when it had none).
    using TapHandler = std::function<void(const std::string& payload)>;

    // The window's instance on the session bus (or the one a test installed).
    static DesktopNotifications& instance();
    static void setInstance(DesktopNotifications* notifications);
    // The instance a test installed, or nullptr.
    static DesktopNotifications* installedInstance();

    // An instance on the given bus; a bus that is not connected means console
    // lines only.
    explicit DesktopNotifications(QDBusConnection bus, QObject* parent = nullptr);

    // Keeps the identity (the application name of later toasts) and the tap
    // handler; the last call is in force, except that an empty handler keeps
    // the one set before.
    QCoro::Task<void> initialize(Identity identity, TapHandler onTap);

    // Shows a toast (id 0 makes a new one) and finishes once the service has
    // taken it, or once the console line is written.
    // Virtual so tests can record toasts instead of showing them.
    virtual QCoro::Task<void> show(int id, std::string title, std::string body,
                                   std::optional<std::string> payload = std::nullopt);

    const Identity& identity() const { return m_identity; }

    static constexpr int callTimeoutMs = 3000;

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void writeConsoleLine(const std::string& title, const std::string& body, const std::string& reason);

    QDBusConnection m_bus;
    Identity m_identity;
    TapHandler m_onTap;
    bool m_listening = false;
    std::map<uint, std::optional<std::string>> m_payloads;
};
