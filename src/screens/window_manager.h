#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

// Receives the main window's events (none are handled yet).
class WindowListener {
public:
    virtual ~WindowListener() = default;
};

struct WindowOptions {
    bool titleBarHidden = true;
    bool windowButtonsVisible = true;
    bool center = true;
    bool skipTaskbar = false;
};

// Our layer over the main window as a desktop window: showing, focusing and
// full screen, and the list of listeners.
class WindowManager {
public:
    // The main window's manager (nullptr before start-up made it).
    static WindowManager* instance();

    explicit WindowManager(QWidget* window);
    ~WindowManager();

    QCoro::Task<void> ensureInitialized();
    // Applies the options and runs the callback once the window can be shown
    // (a Qt window can be shown as soon as it exists, so at once).
    void waitUntilReadyToShow(const WindowOptions& options, std::function<QCoro::Task<void>()> onReady);
    QCoro::Task<void> show();
    QCoro::Task<void> focus();
    QCoro::Task<void> setFullScreen(bool fullScreen);

    void addListener(WindowListener* listener);
    void removeListener(WindowListener* listener);
    const std::vector<WindowListener*>& listeners() const { return m_listeners; }

    QWidget* window() const { return m_window; }

private:
    QPointer<QWidget> m_window;
    std::vector<WindowListener*> m_listeners;
};
