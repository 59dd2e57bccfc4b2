/*
 * Records each toast before any wait, so a test sees it while its show() is still suspended; one
 * released() signal resumes all held calls together, and those started afterwards wait for the
 * next one.
 */
#include "fake_desktop_notifications.h"

#include <QCoro/QCoroSignal>

FakeDesktopNotifications::FakeDesktopNotifications()
    : DesktopNotifications(QDBusConnection(QStringLiteral("pos-tests-recorded-toasts"))),
      m_previous(DesktopNotifications::installedInstance()) {
    DesktopNotifications::setInstance(this);
}

FakeDesktopNotifications::~FakeDesktopNotifications() {
    // A fake that was replaced by a later instance leaves that one installed.
    if (&DesktopNotifications::instance() == this)
        DesktopNotifications::setInstance(m_previous);
}

QCoro::Task<void> FakeDesktopNotifications::show(int id, std::string title, std::string body,
                                                 std::optional<std::string> payload) {
    m_toasts.push_back(Toast{id, std::move(title), std::move(body), std::move(payload)});
    if (m_held)
        co_await qCoro(this, &FakeDesktopNotifications::released);
}

void FakeDesktopNotifications::release() {
    emit released();
}
