/*
 * Builds a page with a top bar over a stack of two bodies, a progress ring and the web view's
 * container, and fills the second one in a coroutine. The first show event starts that set-up: it
 * waits for the window manager, then for the address from the page state, then makes the
 * controller, wires its signals, loads the address and switches the stack. Because the page may be
 * destroyed at either wait, a guard pointer is checked after each. A WebViewPlatformError ends in
 * a dialog, another exception only in the log; in both cases the ring stays up.
 */
#include "screens/web_view/web_view_page.h"

#include "helpers/log.h"
#include "screens/app_navigator.h"
#include "screens/home_widget/top_bar_widget.h"
#include "screens/web_view/web_engine_controller.h"
#include "screens/widgets/progress_ring.h"
#include "screens/window_manager.h"
#include "shell/route_names.h"

#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

// An empty factory falls back to the Qt WebEngine controller. Neither a controller nor a web view
// exists until the set-up runs, so controller() returns null before that.
WebViewPage::WebViewPage(WebViewController::Factory factory, WebViewPageState::CredentialLookup credentials,
                         QWidget* parent)
    : QWidget(parent),
      m_factory(factory ? std::move(factory) : [] { return std::make_unique<WebEngineController>(); }),
      m_state(new WebViewPageState(std::move(credentials), this)) {
    setObjectName("WebViewPage");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* topBar = new TopBarWidget(this);
    topBar->setFixedHeight(60);
    layout->addWidget(topBar);

    m_body = new QStackedLayout();
    layout->addLayout(m_body, 1);
    m_waiting = new QWidget(this);
    auto* waitingLayout = new QVBoxLayout(m_waiting);
    auto* ring = new ProgressRing();
    ring->setObjectName("Progress");
    waitingLayout->addWidget(ring, 0, Qt::AlignCenter);
    // A stacked layout shows the first widget added to it, so the page opens on the ring without a
    // call to setCurrentWidget.
    m_body->addWidget(m_waiting);

    m_content = new QWidget(this);
    m_content->setObjectName("WebViewBody");
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(m_content);
    // The bar is a child of the container but not in its layout, so it lies over the view and
    // takes no height from it. The range 0 to 0 gives the busy look without a percentage.
    m_loadingBar = new QProgressBar(m_content);
    m_loadingBar->setObjectName("LoadingBar");
    m_loadingBar->setRange(0, 0);
    m_loadingBar->setTextVisible(false);
    m_loadingBar->setFixedHeight(3);
    m_loadingBar->hide();
}

WebViewPage::~WebViewPage() = default;

void WebViewPage::registerRoute() {
    AppNavigator::registerRoute(RouteNames::webViewPage,
                                [](const Json&) -> QWidget* { return new WebViewPage(); });
}

void WebViewPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again; the flag keeps a second controller
    // from being made.
    if (m_started)
        return;
    m_started = true;
    // After the first frame, as the set-up needs the page on the screen.
    QTimer::singleShot(0, this, [this] { _fetchAndInitialize(); });
}

QCoro::Task<void> WebViewPage::_fetchAndInitialize() {
    // This pointer lives in the coroutine's frame, not in the page, so it can still be read after
    // the page is gone. Members may be used after a co_await only once it has been checked.
    QPointer<WebViewPage> self(this);
    try {
        if (WindowManager* manager = WindowManager::instance()) {
            try {
                co_await manager->ensureInitialized();
            } catch (const std::exception& e) {
                // The error type decides what the user sees: rethrown as a platform error it
                // reaches the dialog below, while a plain exception would leave the ring turning
                // with only a log line.
                throw WebViewPlatformError("window-manager", e.what());
            }
        }
        if (!self)
            co_return;
        const std::string address = co_await m_state->address();
        if (!self)
            co_return;

        m_controller = m_factory();
        m_controller->initialize(m_content);
        // The signals are connected after initialize and before load, so that nothing raised by
        // the first navigation is missed.
        connect(m_controller.get(), &WebViewController::fullScreenChanged, this, [](bool on) {
            WebViewPageState::logFullScreen(on);
            if (WindowManager* manager = WindowManager::instance())
                manager->setFullScreen(on);
        });
        connect(m_controller.get(), &WebViewController::permissionRequested, this,
                &WebViewPage::_onPermissionRequested);
        connect(m_controller.get(), &WebViewController::navigationRefused, this, [this](const QUrl& url) {
            const WebViewPlatformError refused("refused-address",
                                               WebViewPageState::refusedText(url.toString().toStdString()));
            Log::line(std::string("Error during WebView navigation: ") + refused.what());
            showError(refused);
        });
        connect(m_controller.get(), &WebViewController::loadingChanged, this, [this](bool loading) {
            m_loadingBar->setVisible(loading);
            // The view is created after the bar under the same parent and would otherwise be
            // stacked above it and cover it.
            m_loadingBar->raise();
        });
        m_controller->setTransparentBackground();
        m_controller->denyPopups();
        // When this throws for an address that is not http or https, the lines below are skipped:
        // the controller exists, but initialised() stays false and the ring remains the current
        // body.
        m_controller->load(QUrl(QString::fromStdString(address)));

        QWidget* view = m_controller->view();
        m_content->layout()->addWidget(view);
        m_loadingBar->setGeometry(0, 0, m_content->width(), 3);
        m_state->setInitialised();
        m_body->setCurrentWidget(m_content);
        view->setFocus();
    } catch (const WebViewPlatformError& e) {
        Log::line(std::string("Error during WebView initialization: ") + e.what());
        if (self)
            showError(e);
    } catch (const std::exception& e) {
        // No credentials and the like: the page keeps waiting, unannounced.
        Log::line(std::string("The web view stays waiting: ") + e.what());
    }
    // Reached after success and after either catch, but not when the page has gone, as there is
    // then no object left to emit from.
    if (self)
        emit setupEnded();
}

// Returns at once, since open() does not block; the dialog deletes itself when closed. Continue
// has no handler of its own: it only closes the dialog and retries nothing.
void WebViewPage::showError(const WebViewPlatformError& error) {
    auto* dialog =
        new QMessageBox(QMessageBox::NoIcon, tr("Error"),
                        tr("Code: %1\nMessage: %2")
                            .arg(QString::fromStdString(error.code()), QString::fromUtf8(error.what())),
                        QMessageBox::NoButton, this);
    dialog->setObjectName("ErrorDialog");
    QPushButton* proceed = dialog->addButton(tr("Continue"), QMessageBox::AcceptRole);
    proceed->setObjectName("Continue");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void WebViewPage::_onPermissionRequested(int requestId, const QUrl&, const QString& kind) {
    auto* dialog =
        new QMessageBox(QMessageBox::NoIcon, tr("WebView permission requested"),
                        QString::fromStdString(WebViewPageState::permissionText(kind.toStdString())),
                        QMessageBox::NoButton, this);
    dialog->setObjectName("PermissionDialog");
    QPushButton* deny = dialog->addButton(tr("Deny"), QMessageBox::RejectRole);
    deny->setObjectName("Deny");
    QPushButton* allow = dialog->addButton(tr("Allow"), QMessageBox::AcceptRole);
    allow->setObjectName("Allow");
    dialog->setEscapeButton(deny);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Nothing is remembered: each request asks again, and a dialog closed
    // without a button denies.
    connect(dialog, &QMessageBox::finished, this, [this, dialog, allow, requestId] {
        // The buttons are custom ones, so the clicked button is compared rather than the result
        // code. Each dialog captures its own request id, so several open at once still answer the
        // right requests.
        if (m_controller)
            m_controller->answerPermission(requestId, dialog->clickedButton() == allow);
    });
    dialog->open();
}
