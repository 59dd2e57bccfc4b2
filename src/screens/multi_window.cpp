/*
 * Keeps one registry for the process, which maps a window id to its window, the frame last asked
 * for and its method handler. createWindow() needs a launcher set beforehand; it awaits the window
 * from it, records it and returns a controller, and the other calls find their entry by id.
 * Windows are held by QPointer, so one deleted elsewhere turns null and is pruned at the next
 * lookup. Nothing here locks, so calls belong on the GUI thread.
 */
#include "screens/multi_window.h"

#include <map>
#include <stdexcept>

namespace {

struct Registry {
    MultiWindow::Launcher launcher;
    std::map<int, QPointer<QWidget>> windows;
    std::map<int, QRect> frames;
    // Token and handler by window id. No entry in windows is needed, so a window can install its
    // handler while the launcher is still building it.
    std::map<int, std::pair<int, MultiWindow::MethodHandler>> handlers;
    int lastId = 0;
    int lastToken = 0;

    void prune() {
        for (auto it = windows.begin(); it != windows.end();)
            it = it->second ? std::next(it) : windows.erase(it);
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

QCoro::Task<void> WindowController::setFrame(QRect frame) {
    if (m_window) {
        // Keeps the frame as asked, whatever geometry the window ends up with.
        registry().frames[m_windowId] = frame;
        m_window->setGeometry(frame);
    }
    co_return;
}

QCoro::Task<void> WindowController::show() {
    if (m_window)
        m_window->show();
    co_return;
}

void MultiWindow::setLauncher(Launcher launcher) {
    registry().launcher = std::move(launcher);
}

QCoro::Task<std::vector<int>> MultiWindow::getAllSubWindowIds() {
    auto& r = registry();
    r.prune();
    std::vector<int> ids;
    for (const auto& [id, window] : r.windows)
        ids.push_back(id);
    co_return ids;
}

QCoro::Task<WindowController> MultiWindow::createWindow(std::string argumentsJson) {
    auto& r = registry();
    if (!r.launcher)
        throw std::runtime_error("no secondary window can be made in this program");
    // Taken before the wait, so overlapping calls get different ids; a failed launch uses its
    // number up.
    const int id = ++r.lastId;
    const QStringList arguments{QStringLiteral("multi_window"), QString::number(id),
                                QString::fromStdString(argumentsJson)};
    // A copy, so that setLauncher() during the wait cannot destroy the function whose coroutine is
    // still running.
    const Launcher launcher = r.launcher;
    QWidget* window = co_await launcher(arguments);
    if (!window)
        throw std::runtime_error("the secondary window could not be made");
    // A closed window leaves the list.
    window->setAttribute(Qt::WA_DeleteOnClose);
    registry().windows[id] = window;
    co_return WindowController(id, window);
}

WindowController MultiWindow::fromWindowId(int windowId) {
    auto& r = registry();
    r.prune();
    auto it = r.windows.find(windowId);
    return it == r.windows.end() ? WindowController() : WindowController(windowId, it->second);
}

std::optional<QRect> MultiWindow::requestedFrame(int windowId) {
    auto& r = registry();
    auto it = r.frames.find(windowId);
    // Frames are not pruned: a closed window's frame can still be read until closeAll().
    if (it == r.frames.end())
        return std::nullopt;
    return it->second;
}

int MultiWindow::setMethodHandler(int windowId, MethodHandler handler) {
    auto& r = registry();
    const int token = ++r.lastToken;
    r.handlers[windowId] = {token, std::move(handler)};
    return token;
}

void MultiWindow::removeMethodHandler(int windowId, int token) {
    auto& r = registry();
    auto it = r.handlers.find(windowId);
    // If a handler with token 1 was replaced by one with token 2, removing with 1 leaves the newer
    // handler in place.
    if (it != r.handlers.end() && it->second.first == token)
        r.handlers.erase(it);
}

QCoro::Task<void> MultiWindow::invokeMethod(int windowId, std::string method, std::string argument) {
    auto& r = registry();
    auto it = r.handlers.find(windowId);
    if (it == r.handlers.end())
        throw std::runtime_error("window " + std::to_string(windowId) + " takes no method calls");
    // A copy: the handler may replace itself while it runs.
    const MethodHandler handler = it->second.second;
    try {
        handler(method, argument);
    } catch (const std::exception& e) {
        // Puts the method's name before the handler's own text; the caller receives the exception
        // when it awaits the task.
        throw std::runtime_error(method + " failed: " + e.what());
    }
    co_return;
}

void MultiWindow::closeAll() {
    auto& r = registry();
    // A window already gone gives null, which delete ignores. The handlers are cleared afterwards,
    // so a destructor can still call removeMethodHandler().
    for (auto& [id, window] : r.windows)
        delete window.data();
    r.windows.clear();
    r.frames.clear();
    r.handlers.clear();
    // lastToken runs on, so a token from before cannot match a new handler under a reused id.
    r.lastId = 0;
}
