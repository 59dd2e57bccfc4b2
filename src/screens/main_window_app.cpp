#include "screens/main_window_app.h"

#include "screens/my_app.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

MainWindowApp::MainWindowApp(QWidget* parent) : QMainWindow(parent) {
    setObjectName("MainWindowApp");
    setWindowTitle(MyApp::title);
    // A till's screen may be smaller than the usual window: the window then
    // takes the screen's available size, so no part of it falls off.
    QSize size = normalSize;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        winId(); // the native window knows its frame
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        size = size.boundedTo(screen->availableSize().shrunkBy(frame));
    }
    resize(size);
}

void MainWindowApp::run() {
    if (m_root)
        return;
    m_root = new MyApp({}, this);
    setCentralWidget(m_root);
}

void MainWindowApp::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Now, not when the event loop ends: calls still queued would otherwise
    // be shown, spoken and answered long after the till was closed.
    if (m_root)
        m_root->stopLanServer();
    emit closed();
}
