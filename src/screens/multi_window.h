#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A secondary window made by MultiWindow.
class WindowController {
public:
    WindowController() = default;
    WindowController(int windowId, QWidget* window) : m_windowId(windowId), m_window(window) {}

    int windowId() const { return m_windowId; }
    QWidget* window() const { return m_window; }

    // Left, top, width and height of the window's content.
    QCoro::Task<void> setFrame(QRect frame);
    QCoro::Task<void> show();

private:
    int m_windowId = 0;
    QPointer<QWidget> m_window;
};

// Our layer for secondary windows: a window is a second top-level window of
// this process, started as the program is started with the arguments
// "multi_window", its id and a JSON text.
class MultiWindow {
public:
    // Builds the window for those arguments (the customer-display application).
    using Launcher = std::function<QCoro::Task<QWidget*>(QStringList arguments)>;
    static void setLauncher(Launcher launcher);

    // Ids of the secondary windows still open, in the order they were made.
    static QCoro::Task<std::vector<int>> getAllSubWindowIds();
    static QCoro::Task<WindowController> createWindow(std::string argumentsJson);
    // The controller of an open window (an empty one when there is none).
    static WindowController fromWindowId(int windowId);
    // The frame last asked for a window (the desktop may move it a little to
    // keep its title on the screen).
    static std::optional<QRect> requestedFrame(int windowId);

    // A window's handler of method calls: it throws to fail the call back.
    using MethodHandler = std::function<void(const std::string& method, const std::string& argument)>;
    // Installs the window's handler, replacing any earlier one; gives a
    // token by which its owner takes it away again.
    static int setMethodHandler(int windowId, MethodHandler handler);
    // Takes the handler away if it is still the one the token names.
    static void removeMethodHandler(int windowId, int token);
    // Calls a method of a window with its argument text; throws
    // std::runtime_error when the window has no handler or the handler fails.
    static QCoro::Task<void> invokeMethod(int windowId, std::string method, std::string argument);

    // Closes every secondary window and starts the ids again at 1 (the
    // program's end, and between tests).
    static void closeAll();
};
