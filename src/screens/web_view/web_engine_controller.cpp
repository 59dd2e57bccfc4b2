/*
 * Wraps a Qt WebEngine view for the back office and turns its events into this controller's own
 * signals. initialize() builds the view and page and must come before the other view calls, which
 * do nothing while there is no view. Addresses are checked in two places: load() throws for those
 * the program asks for, and the page's navigation check refuses those the site asks for.
 * Permission requests are parked under a number until answerPermission() settles them.
 */
#include "screens/web_view/web_engine_controller.h"

#include "api/network_utils.h"
#include "helpers/log.h"
#include "state/web_view/web_view_page_state.h"

#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

#include <functional>

namespace {

// A view that opens no window of its own for the site.
class BackOfficeView : public QWebEngineView {
public:
    using QWebEngineView::QWebEngineView;

protected:
    // Returning null tells the engine that there is no view for the new window, so the request
    // comes to nothing.
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType) override { return nullptr; }
};

// A page that goes only to web addresses: a link or script of the site must
// not reach this computer's files or a data or script address. Frames inside
// the page may also be blank ones.
class BackOfficePage : public QWebEnginePage {
public:
    BackOfficePage(std::function<void(const QUrl&)> refused, QObject* parent)
        : QWebEnginePage(parent), m_refused(std::move(refused)) {}

protected:
    // Web addresses pass in any frame and "about" addresses only in inner frames, so about:blank
    // is refused as the main page. Each refusal is logged, cut to 200 characters, but only one in
    // the main frame is reported through m_refused.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (NetworkUtils::isWebAddress(url) || (!isMainFrame && url.scheme() == "about"))
            return true;
        Log::line("The web view refused to open " + url.toDisplayString().left(200).toStdString());
        if (isMainFrame)
            m_refused(url);
        return false;
    }

private:
    std::function<void(const QUrl&)> m_refused;
};

} // namespace

// Chromium does not start as root with its sandbox on. The variable is read when the engine
// starts, so this must run before the first web view is made. For other users nothing is changed.
void WebEngineController::configureSandbox() {
    if (geteuid() != 0)
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    Log::line("⚠️ Running as root: the web view's sandbox is off. Run the program as an ordinary user.");
}

void WebEngineController::initialize(QWidget* parent) {
    auto* view = new BackOfficeView(parent);
    m_view = view;
    auto* page = new BackOfficePage([this](const QUrl& url) { emit navigationRefused(url); }, view);
    view->setPage(page);
    page->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    // Full screen needs the attribute above and an accepted request. toggleOn() is true on
    // entering and false on leaving, and the signal passes it on.
    connect(page, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
        request.accept();
        emit fullScreenChanged(request.toggleOn());
    });
    connect(page, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                // A fresh number for each request keeps several open ones apart. It is stored
                // before the signal goes out, so a slot that answers at once already finds it.
                const int id = ++m_lastRequest;
                m_requests[id] = {origin, static_cast<int>(feature)};
                emit permissionRequested(id, origin, kindName(feature));
            });
    connect(page, &QWebEnginePage::loadStarted, this, [this] { emit loadingChanged(true); });
    // loadFinished also comes for a failed load, so the loading state ends either way.
    connect(page, &QWebEnginePage::loadFinished, this, [this] { emit loadingChanged(false); });
}

QWidget* WebEngineController::view() const {
    return m_view;
}

void WebEngineController::setTransparentBackground() {
    if (m_view)
        m_view->page()->setBackgroundColor(Qt::transparent);
}

void WebEngineController::denyPopups() {
    if (m_view)
        m_view->page()->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
}

// Both checks throw before the view is touched, with different codes: "invalid-url" for a
// malformed address and "refused-address" for a valid one that is not a web address.
void WebEngineController::load(const QUrl& url) {
    if (!url.isValid())
        throw WebViewPlatformError("invalid-url",
                                   "The address cannot be loaded: " + url.toString().toStdString());
    if (!NetworkUtils::isWebAddress(url))
        throw WebViewPlatformError("refused-address",
                                   WebViewPageState::refusedText(url.toString().toStdString()));
    if (m_view)
        m_view->load(url);
}

// Each request is answered at most once: an unknown or already answered number is ignored. Origin
// and feature are copied out first, since erasing the entry destroys them.
void WebEngineController::answerPermission(int requestId, bool allow) {
    auto it = m_requests.find(requestId);
    if (it == m_requests.end())
        return;
    const auto [origin, feature] = it->second;
    m_requests.erase(it);
    if (m_view)
        m_view->page()->setFeaturePermission(origin, static_cast<QWebEnginePage::Feature>(feature),
                                             allow ? QWebEnginePage::PermissionGrantedByUser
                                                   : QWebEnginePage::PermissionDeniedByUser);
}

// Takes the feature as the plain int kept in m_requests. Both desktop capture kinds share one
// name, and a feature not listed becomes "other".
QString WebEngineController::kindName(int feature) {
    switch (static_cast<QWebEnginePage::Feature>(feature)) {
    case QWebEnginePage::Notifications:
        return "notifications";
    case QWebEnginePage::Geolocation:
        return "geolocation";
    case QWebEnginePage::MediaAudioCapture:
        return "microphone";
    case QWebEnginePage::MediaVideoCapture:
        return "camera";
    case QWebEnginePage::MediaAudioVideoCapture:
        return "microphone and camera";
    case QWebEnginePage::MouseLock:
        return "mouse lock";
    case QWebEnginePage::DesktopVideoCapture:
    case QWebEnginePage::DesktopAudioVideoCapture:
        return "screen capture";
    }
    return "other";
}
