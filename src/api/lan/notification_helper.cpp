#include "api/lan/notification_helper.h"

#include <QPointer>
#include <QString>

NotificationHelper::NotificationHelper(DesktopNotifications& notifications, QObject* parent)
    : QObject(parent), m_notifications(notifications) {}

QCoro::Task<void> NotificationHelper::init(Arrival onArrival) {
    m_onArrival = std::move(onArrival);
    DesktopNotifications::Identity identity{"Quorbel POS", "com.quorbel.pos",
                                            "{d25f3ed2-c91b-4f6c-b2e1-66f4b88e12bc}"};
    co_await m_notifications.initialize(identity, nullptr);
}

QCoro::Task<void> NotificationHelper::showNotification(std::string message, std::string title) {
    // The notification service reads markup in what it shows: the texts are
    // shown as the other terminal sent them.
    const auto escaped = [](const std::string& text) {
        return QString::fromStdString(text).toHtmlEscaped().toStdString();
    };
    QPointer<NotificationHelper> self(this);
    co_await m_notifications.show(0, escaped(title), escaped(message));
    // The window that owns this helper may have closed while the toast was
    // being handed over: its arrival callback is gone with it.
    if (self && self->m_onArrival)
        self->m_onArrival(title, message);
}
