#include "shell_fixture.h"

#include "helpers/app_globals.h"
#include "helpers/language.h"
#include "screens/app_start.h"
#include "screens/multi_window.h"

#include <QApplication>

void ShellTest::SetUp() {
    PosTest::SetUp();
    m_clock = std::make_unique<FakeClock>(DateTime::fromLocal(2024, 5, 1, 9, 0, 0));
    Clock::setInstance(m_clock.get());
    m_timers = std::make_unique<FakeTimers>(*m_clock);
    // A connection that was never opened: every toast is a console line.
    m_notifications =
        std::make_unique<DesktopNotifications>(QDBusConnection(QStringLiteral("pos-tests-no-bus")));
    DesktopNotifications::setInstance(m_notifications.get());
    AppStart::registerRoutes();
    AppGlobals::userRoles.clear();
    currentLanguage() = Language();
}

void ShellTest::TearDown() {
    for (auto& window : m_windows)
        delete window.data();
    m_windows.clear();
    MultiWindow::closeAll();
    FakeTimers::settle();
    AppStart::registerRoutes();
    DesktopNotifications::setInstance(nullptr);
    m_notifications.reset();
    m_timers.reset();
    PosTest::TearDown();
    m_clock.reset();
}
