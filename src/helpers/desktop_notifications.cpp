/*
 * Sends toasts over D-Bus and routes clicks on them back to a handler. show() stores each payload
 * under the id that the service answers; the click signal looks it up there, and the close signal
 * removes it. initialize() must run with a connected bus before clicks can arrive, and it supplies
 * the application name that show() sends.
 */
#include "helpers/desktop_notifications.h"

#include "helpers/log.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>

namespace {
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

DesktopNotifications* g_installed = nullptr;
} // namespace

DesktopNotifications& DesktopNotifications::instance() {
    // An installed instance goes first and is not owned here, so it must be cleared with nullptr
    // before it is destroyed.
    if (g_installed)
        return *g_installed;
    // Built on first need and never deleted, so it is not torn down during process exit.
    static DesktopNotifications* sessionInstance = new DesktopNotifications(QDBusConnection::sessionBus());
    return *sessionInstance;
}

void DesktopNotifications::setInstance(DesktopNotifications* notifications) {
    g_installed = notifications;
}

DesktopNotifications* DesktopNotifications::installedInstance() {
    return g_installed;
}

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {}

QCoro::Task<void> DesktopNotifications::initialize(Identity identity, TapHandler onTap) {
    m_identity = std::move(identity);
    if (onTap)
        m_onTap = std::move(onTap);
    // Connecting twice would deliver each signal twice. With no bus the flag stays false, so a
    // later call tries again.
    if (!m_listening && m_bus.isConnected()) {
        // No service name: resolving its owner would be a blocking bus call.
        m_bus.connect(QString(), kPath, kInterface, "ActionInvoked", this,
                      SLOT(onActionInvoked(uint, QString)));
        m_bus.connect(QString(), kPath, kInterface, "NotificationClosed", this,
                      SLOT(onNotificationClosed(uint, uint)));
        m_listening = true;
    }
    co_return;
}

QCoro::Task<void> DesktopNotifications::show(int id, std::string title, std::string body,
                                             std::optional<std::string> payload) {
    if (!m_bus.isConnected()) {
        writeConsoleLine(title, body, "no session bus");
        co_return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    // The types must match the D-Bus signature, hence the cast to uint. The "default" action makes
    // a click on the toast come back as ActionInvoked, and -1 leaves the display time to the
    // service.
    call << QString::fromStdString(m_identity.appName) << static_cast<uint>(id) << QString()
         << QString::fromStdString(title) << QString::fromStdString(body) << QStringList{"default", "Open"}
         << QVariantMap{} << -1;
    QDBusPendingCall pending = m_bus.asyncCall(call, callTimeoutMs);
    // The coroutine is suspended here for up to callTimeoutMs; title and body are taken by value,
    // so they are still there for the console line.
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        writeConsoleLine(title, body, reply.errorMessage().toStdString());
        co_return;
    }
    // Keyed by the answered id, since a call with id 0 learns its real id only from the reply.
    m_payloads[reply.arguments().first().toUInt()] = std::move(payload);
}

void DesktopNotifications::onActionInvoked(uint id, const QString&) {
    auto it = m_payloads.find(id);
    if (it == m_payloads.end())
        return; // another program's toast
    // A copy, so the handler's text does not depend on the map entry staying in place.
    const std::string payload = it->second.value_or("null");
    if (m_onTap)
        m_onTap(payload);
}

void DesktopNotifications::onNotificationClosed(uint id, uint) {
    // Signals for other programs' toasts arrive here too; erasing an unknown id does nothing.
    m_payloads.erase(id);
}

void DesktopNotifications::writeConsoleLine(const std::string& title, const std::string& body,
                                            const std::string& reason) {
    Log::line(Log::printable("🔔 " + title + ": " + body + " (no desktop notification: " + reason + ")"));
}
