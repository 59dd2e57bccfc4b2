#pragma once

#include "fake_timers.h"
#include "helpers/desktop_notifications.h"
#include "pos_test.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

// Screens of the shell under a fake clock: waits fire only when the test moves
// time on, toasts become console lines, the navigator knows every screen, and
// every window a test made is closed at the end.
class ShellTest : public PosTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Keeps a window to close at the end of the test.
    template <typename W> W* own(W* window) {
        m_windows.emplace_back(window);
        return window;
    }
    // The top-level widgets of a kind that are still open.
    template <typename W> std::vector<W*> openWindows() const {
        std::vector<W*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* typed = qobject_cast<W*>(w); typed && !w->testAttribute(Qt::WA_WState_Hidden))
                found.push_back(typed);
        return found;
    }

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeTimers> m_timers;
    std::unique_ptr<DesktopNotifications> m_notifications;
    std::vector<QPointer<QWidget>> m_windows;
};
