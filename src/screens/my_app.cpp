#include "screens/my_app.h"

#include "api/lan/local_server.h"
#include "api/lan/notification_helper.h"
#include "helpers/desktop_notifications.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/timers.h"
#include "screens/app_navigator.h"
#include "screens/kitchen_display/kitchen_display_page.h"
#include "screens/multi_window.h"
#include "screens/splash_screen.h"
#include "screens/widgets/message_bar.h"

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
    : QWidget(parent), m_navigatorKey(navigatorKey), m_messengerKey(messengerKey),
      m_shellEvents(navigatorKey, messengerKey), m_navigator(new AppNavigator(navigatorKey, this)),
      m_messageBar(new MessageBar(this)) {
    setObjectName("MyApp");
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    m_messengerKey.attach(m_messageBar);
    initState();
    m_navigator->pushWidget(home ? home() : new SplashScreen());
}

MyApp::~MyApp() {
    // The server's connections close and its thread ends before the
    // notification helper it hands requests to goes with the other children.
    delete m_localServer;
    m_localServer = nullptr;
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
    try {
        co_await m_localServer->start();
    } catch (const std::exception& e) {
        // A second window finds the port taken by the first: it goes on without.
        Log::line(std::string("❌ LAN notification server: ") + e.what());
    }
}

void MyApp::onNotificationArrived(const std::string& title, const std::string& message) {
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
