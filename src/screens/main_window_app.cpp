#include "screens/main_window_app.h"

#include "api/http_client.h"
#include "controller/posts_in_flight.h"
#include "controller/prints_in_flight.h"
#include "helpers/timers.h"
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

void MainWindowApp::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (!event->isAccepted() || m_closed)
        return;
    // Now, not when the event loop ends: calls still queued would otherwise
    // be shown, spoken and answered long after the till was closed.
    if (m_root)
        m_root->stopLanServer();
    if (!m_finishingNotice && (PrintsInFlight::shared().any() || PostsInFlight::shared().anyHoldingExit())) {
        // Ending now would cut off the receipt of a sale just paid for (or
        // never print it), or end before its post left: the till ends once
        // the sale is printed and its post answered.
        event->ignore();
        m_finishingNotice = new FinishingNotice(this);
        m_finishingNotice->raise();
        m_finishingNotice->show();
        new CloseInputGate(this, m_finishingNotice);
        connect(&PrintsInFlight::shared(), &PrintsInFlight::changed, this, &MainWindowApp::finishing,
                Qt::QueuedConnection);
        connect(&PostsInFlight::shared(), &PostsInFlight::changed, this, &MainWindowApp::finishing,
                Qt::QueuedConnection);
        finishing();
        return;
    }
    m_closed = true;
    end();
}

void MainWindowApp::finishing() {
    if (m_closed)
        return;
    const FinishingNoticeState::Held held = FinishingNoticeState::now();
    if (!held.prints.empty() || held.post)
        m_finishingNotice->tell(FinishingNoticeState::waits(held, FinishingNoticeState::limits()),
                                FinishingNoticeState::closingAgain(held));
    // Each printer gives up within its own time limit: no limit of ours, so
    // a kitchen printer that is off never costs the receipt its time.
    if (!held.prints.empty())
        return;
    if (!held.post) {
        close();
        return;
    }
    // The request's limit counts from the end of the printing, as the post
    // only leaves then, or from the close when that came later.
    if (!m_postLimitStarted) {
        m_postLimitStarted = true;
        Timers::singleShot(HttpClient::inactivityTimeoutMs(), this, [this] { close(); });
    }
}

void MainWindowApp::end() {
    PostsInFlight& posts = PostsInFlight::shared();
    disconnect(&PrintsInFlight::shared(), nullptr, this, nullptr);
    disconnect(&posts, nullptr, this, nullptr);
    // Nothing leaves after this: a post whose request was not written gives
    // its claim back, so the sale is sent by the next Sync All rather than
    // read as "answer unknown". What is on its way is left to its answer.
    posts.stopUnsent();
    if (!posts.anySettling()) {
        endNow();
        return;
    }
    // A post that starts meanwhile (its printing just ended) is stopped too.
    connect(
        &posts, &PostsInFlight::changed, this,
        [this, &posts] {
            posts.stopUnsent();
            if (!posts.anySettling())
                endNow();
        },
        Qt::QueuedConnection);
    Timers::singleShot(settleLimitMs, this, [this] { endNow(); });
}

void MainWindowApp::endNow() {
    if (m_ended)
        return;
    m_ended = true;
    disconnect(&PostsInFlight::shared(), nullptr, this, nullptr);
    emit closed();
}
