/*
 * Carries out window operations on one widget and keeps one manager reachable through instance().
 * The widget is held by a QPointer, so once it is destroyed the operations do nothing. The tasks
 * returned here do their work without suspending, so they are finished by the time the caller gets
 * them.
 */
#include "screens/window_manager.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {
WindowManager* g_instance = nullptr;
}

WindowManager* WindowManager::instance() {
    return g_instance;
}

// The manager made last becomes the one instance() returns.
WindowManager::WindowManager(QWidget* window) : m_window(window) {
    g_instance = this;
}

// Clears the global pointer only if it still points here, so destroying an older manager does not
// unregister a newer one.
WindowManager::~WindowManager() {
    if (g_instance == this)
        g_instance = nullptr;
}

QCoro::Task<void> WindowManager::ensureInitialized() {
    co_return;
}

// Applies the options before the callback, which may show the window. The callback runs even when
// the window is gone.
void WindowManager::waitUntilReadyToShow(const WindowOptions& options,
                                         std::function<QCoro::Task<void>()> onReady) {
    if (m_window) {
        // A title bar without its buttons has no portable form on Linux
        // desktops; the full-screen window that follows shows none anyway.
        if (options.skipTaskbar)
            m_window->setWindowFlag(Qt::Tool, true);
        if (options.center) {
            if (QScreen* screen =
                    m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen()) {
                // Moves a copy of the frame so that its centre matches that of the available area,
                // which leaves out panels and docks, then places the window by the resulting
                // corner.
                QRect frame = m_window->frameGeometry();
                frame.moveCenter(screen->availableGeometry().center());
                m_window->move(frame.topLeft());
            }
        }
    }
    // The returned task is not awaited: this method returns when the callback first suspends or
    // ends.
    if (onReady)
        onReady();
}

QCoro::Task<void> WindowManager::show() {
    if (m_window)
        m_window->show();
    co_return;
}

QCoro::Task<void> WindowManager::focus() {
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
    }
    co_return;
}

QCoro::Task<void> WindowManager::setFullScreen(bool fullScreen) {
    if (m_window) {
        if (fullScreen)
            m_window->showFullScreen();
        else
            m_window->showNormal();
    }
    co_return;
}

// A listener already in the list is not added twice. The list holds plain pointers and does not
// own them, so a listener must be removed before it is destroyed.
void WindowManager::addListener(WindowListener* listener) {
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void WindowManager::removeListener(WindowListener* listener) {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}
