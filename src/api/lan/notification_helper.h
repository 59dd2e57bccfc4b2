#pragma once

#include "helpers/desktop_notifications.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <string>

// Shows a received LAN notification as a desktop toast, then hands its title
// and message to the application root.
class NotificationHelper : public QObject {
    Q_OBJECT
public:
    using Arrival = std::function<void(const std::string& title, const std::string& message)>;

    explicit NotificationHelper(DesktopNotifications& notifications, QObject* parent = nullptr);

    // Keeps the arrival callback and initialises the toasts under this
    // helper's identity (a tap on one does nothing more than start-up's handler).
    QCoro::Task<void> init(Arrival onArrival);
    // The toast (id 0), then the arrival callback.
    QCoro::Task<void> showNotification(std::string message, std::string title);

private:
    DesktopNotifications& m_notifications;
    Arrival m_onArrival;
};
