#include "screens/my_app.h"

#include "api/lan/local_server.h"
#include "api/lan/notification_helper.h"
#include "helpers/desktop_notifications.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/timers.h"
#include "screens/app_navigator.h"
#include "screens/home_widget/home_screen.h"
#include "screens/kitchen_display/kitchen_display_page.h"
#include "screens/login_screen.h"
#include "screens/multi_window.h"
#include "screens/splash_screen.h"
#include "screens/widgets/message_bar.h"
#include "state/load_backend_widget/product_load_mark.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

std::string idList(const std::vector<int>& ids) {
    std::string text = "[";
    for (size_t i = 0; i < ids.size(); ++i)
        text += (i ? ", " : "") + std::to_string(ids[i]);
    return text + "]";
}

} // namespace

MyApp::MyApp(HomeFactory home, QWidget* parent)
    : MyApp(std::move(home), navigatorKey(), messengerKey(), parent) {
    ShellEvents::install(&m_shellEvents);
}

MyApp::MyApp(HomeFactory home, NavigatorKey& navigatorKey, MessengerKey& messengerKey, QWidget* parent)
    : QWidget(parent), m_mainWindow(&navigatorKey == &::navigatorKey()), m_navigatorKey(navigatorKey),
      m_messengerKey(messengerKey), m_shellEvents(navigatorKey, messengerKey),
      m_navigator(new AppNavigator(navigatorKey, this)), m_messageBar(new MessageBar(this)) {
    setObjectName("MyApp");
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    m_messengerKey.attach(m_messageBar);
    connect(m_navigator, &AppNavigator::currentChanged, this, &MyApp::showHeldNotices);
    // The catalogue a load left half stored shows as cards with no price:
    // the cashier learns why at the start.
    if (m_mainWindow)
        m_cutLoadNotice = ProductLoadMark::notice();
    initState();
    m_navigator->pushWidget(home ? home() : new SplashScreen());
}

MyApp::~MyApp() {
    // The server's connections close and its thread ends before the
    // notification helper it hands requests to goes with the other children.
    stopLanServer();
    ShellEvents::uninstall(&m_shellEvents);
    if (auto* manager = WindowManager::instance())
        manager->removeListener(this);
    m_messengerKey.detach(m_messageBar);
}

void MyApp::initState() {
    if (auto* manager = WindowManager::instance())
        manager->addListener(this);
    _setupMainWindow();
    m_notificationHelper = new NotificationHelper(DesktopNotifications::instance(), this);
    m_notificationHelper->init([this](const std::string& title, const std::string& message) {
        onNotificationArrived(title, message);
    });
    m_localServer = new LocalServer(*m_notificationHelper, this);
    startLanServer();
}

QCoro::Task<void> MyApp::startLanServer() {
    QPointer<MyApp> self(this);
    LocalServer* server = m_localServer;
    const int port = server->port();
    try {
        co_await server->start();
    } catch (const std::exception& e) {
        // A second window finds the port taken by the first: it goes on without.
        Log::line(std::string("❌ LAN notification server: ") + e.what());
        // The main window's cashier would otherwise never learn why the
        // waiters' calls do not come; a customer window's fails by design.
        if (self && self->m_mainWindow) {
            self->m_portNotice =
                "Waiter calls are off: port " + std::to_string(port) + " is used by another program.";
            self->showHeldNotices();
        }
    }
}

void MyApp::showHeldNotices() {
    if ((m_portNotice.empty() && m_cutLoadNotice.empty()) ||
        !qobject_cast<HomeScreen*>(m_navigator->currentWidget()))
        return;
    // One message bar: both in it when both are held.
    const std::string text =
        m_portNotice + (m_portNotice.empty() || m_cutLoadNotice.empty() ? "" : "\n") + m_cutLoadNotice;
    const int durationMs =
        m_cutLoadNotice.empty() ? Timers::durations().lanPortNoticeMs : Timers::durations().cutLoadNoticeMs;
    m_shellEvents.showMessage(text, MessageKind::error, durationMs);
    m_portNotice.clear();
    m_cutLoadNotice.clear();
}

bool MyApp::loggedIn() const {
    for (int i = m_navigator->depth() - 1; i >= 0; --i) {
        QWidget* screen = m_navigator->widget(i);
        if (qobject_cast<HomeScreen*>(screen))
            return true;
        if (qobject_cast<LoginScreen*>(screen))
            return false;
    }
    return false;
}

void MyApp::stopLanServer() {
    // Its calls still queued on this thread go with it.
    delete m_localServer;
    m_localServer = nullptr;
}

void MyApp::onNotificationArrived(const std::string& title, const std::string& message) {
    // Before a login the toast and the speech tell the call: anyone at the
    // till, or any machine when no key is set, would open the held orders.
    if (m_mainWindow && !loggedIn())
        return;
    // A display already on top takes the notification itself: a stack of
    // displays would keep every one alive behind the others.
    if (auto* display = qobject_cast<KitchenDisplayPage*>(m_navigator->top())) {
        display->refreshInPlace(QString::fromStdString(title), QString::fromStdString(message));
        return;
    }
    Json arguments = Json::object();
    arguments["title"] = title;
    arguments["message"] = message;
    m_shellEvents.goTo(Route{RouteNames::kitchenDisplayPage, arguments});
}

QCoro::Task<void> MyApp::_setupMainWindow() {
    auto& settings = Settings::instance();
    if (!settings.getBool(SettingsKeys::showSubWindow, false)) {
        settings.setInt(SettingsKeys::subWindowId, 0);
        co_return;
    }
    Timers::singleShot(Timers::durations().customerWindowDelayMs, this, [this] { _createNewWindow(); });
}

QCoro::Task<void> MyApp::_createNewWindow() {
    try {
        auto& settings = Settings::instance();
        const double x = settings.getDouble(SettingsKeys::offsetX, SettingsKeys::offsetXDefault);
        const double y = settings.getDouble(SettingsKeys::offsetY, SettingsKeys::offsetYDefault);
        const double w = settings.getDouble(SettingsKeys::width, SettingsKeys::widthDefault);
        const double h = settings.getDouble(SettingsKeys::height, SettingsKeys::heightDefault);

        const std::vector<int> existing = co_await MultiWindow::getAllSubWindowIds();
        if (!existing.empty()) {
            Log::line("Sub-window already exists with IDs: " + idList(existing));
            co_return;
        }
        Json arguments = Json::object();
        arguments["args1"] = "Sub window";
        arguments["args2"] = 100;
        arguments["args3"] = true;
        arguments["business"] = "business_test";
        const std::string argumentText = arguments.dump();
        WindowController window = co_await MultiWindow::createWindow(argumentText);
        Settings::instance().setInt(SettingsKeys::subWindowId, window.windowId());
        const QRect frame(qRound(x), qRound(y), qRound(w), qRound(h));
        window.setFrame(frame);
        window.show();
    } catch (const std::exception& e) {
        Log::line(std::string("Error creating sub-window: ") + e.what());
    }
}
