#include "screens/main_window_app.h"

#include "api/http_client.h"
#include "controller/posts_in_flight.h"
#include "controller/prints_in_flight.h"
#include "controller/till_close.h"
#include "screens/close_input_gate.h"
#include "screens/my_app.h"
#include "screens/widgets/finishing_notice.h"
#include "state/widgets/finishing_notice_state.h"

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

bool MainWindowApp::hasClosed() const {
    return m_close && m_close->isEnded();
}

void MainWindowApp::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    if (!m_close) {
        // Now, not when the event loop ends: calls still queued would
        // otherwise be shown, spoken and answered long after the till was
        // closed.
        if (m_root)
            m_root->stopLanServer();
        m_close =
            new TillClose(PostsInFlight::shared(), PrintsInFlight::shared(),
                          TillClose::Limits{HttpClient::inactivityTimeoutMs(), settleLimitMs}, nullptr, this);
        connect(m_close, &TillClose::heldChanged, this, &MainWindowApp::tell);
        connect(m_close, &TillClose::endBegun, this, &QWidget::close);
        connect(m_close, &TillClose::ended, this, &MainWindowApp::closed);
    }
    if (m_close->close() == TillClose::Answer::end)
        return;
    event->ignore();
    if (!m_finishingNotice) {
        m_finishingNotice = new FinishingNotice(this);
        m_finishingNotice->raise();
        m_finishingNotice->show();
        new CloseInputGate(this, m_finishingNotice);
    }
    tell();
}

void MainWindowApp::tell() {
    if (!m_finishingNotice)
        return;
    const FinishingNoticeState::Held held = FinishingNoticeState::now();
    if (!held.prints.empty() || held.post)
        m_finishingNotice->tell(FinishingNoticeState::waits(held, FinishingNoticeState::limits()),
                                FinishingNoticeState::closingAgain(held));
}
