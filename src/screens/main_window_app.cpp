#include "screens/main_window_app.h"

#include "controller/prints_in_flight.h"
#include "helpers/timers.h"
#include "printing/ticket_transport.h"
#include "screens/my_app.h"
#include "screens/widgets/finishing_notice.h"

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
    if (!event->isAccepted() || m_closed)
        return;
    // Now, not when the event loop ends: calls still queued would otherwise
    // be shown, spoken and answered long after the till was closed.
    if (m_root)
        m_root->stopLanServer();
    PrintsInFlight& prints = PrintsInFlight::shared();
    if (!m_finishingNotice && prints.any()) {
        // Ending now would cut off the receipt of a sale just paid for (or
        // never print it): the till ends once its tickets are printed, or
        // once the printer's time limit has passed.
        event->ignore();
        m_finishingNotice = new FinishingNotice(this);
        m_finishingNotice->raise();
        m_finishingNotice->show();
        connect(&prints, &PrintsInFlight::idle, this, &QWidget::close, Qt::QueuedConnection);
        Timers::singleShot(static_cast<int>(TicketTransport::connectTimeout().count()), this,
                           [this] { close(); });
        return;
    }
    m_closed = true;
    emit closed();
}
