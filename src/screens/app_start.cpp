#include "screens/app_start.h"

#include "database/database_helper.h"
#include "helpers/app_paths.h"
#include "helpers/desktop_notifications.h"
#include "helpers/language.h"
#include "helpers/log.h"
#include "screens/app_navigator.h"
#include "screens/cash_drawer/cash_drawer_open_screen.h"
#include "screens/home_widget/home_screen.h"
#include "screens/kitchen_display_placeholder.h"
#include "screens/load_backend_data_screen.h"
#include "screens/login_screen.h"
#include "screens/main_window_app.h"
#include "screens/multi_window.h"
#include "screens/setting_widget/settings_screen.h"
#include "screens/sub_window_app.h"
#include "screens/web_view/web_view_page.h"

#include <QApplication>
#include <QMessageBox>

namespace {

void onNotificationTap(const std::string& payload) {
    Log::line("Notification clicked! Payload: " + payload);
}

QCoro::Task<void> showWindow(WindowManager* manager) {
    co_await manager->show();
    co_await manager->focus();
    co_await manager->setFullScreen(true);
}

// A store that cannot be opened stops the program with a plain reason
// instead of a window that never gets its first screen.
QWidget* databaseErrorWindow(const std::string& reason) {
    const std::string path = AppPaths::file(DatabaseHelper::fileName);
    Log::line("❌ The database cannot be opened: " + path + ": " + reason);
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Quorbel POS"),
                                QObject::tr("The database cannot be opened.\n\nFile: %1\nReason: %2")
                                    .arg(QString::fromStdString(path), QString::fromStdString(reason)));
    box->setObjectName("DatabaseErrorWindow");
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(1); });
    box->show();
    return box;
}

QCoro::Task<QWidget*> startMainWindow(AppStartState::Collaborators with) {
    auto* window = new MainWindowApp();
    WindowManager* manager = &window->windowManager();
    co_await manager->ensureInitialized();
    WindowOptions options;
    manager->waitUntilReadyToShow(options, [manager] { return showWindow(manager); });

    AppStartState decisions(std::move(with));
    const AppStartState::StoreOpening opening = co_await decisions.openStore();
    if (opening.store == AppStartState::Store::failed) {
        window->hide();
        window->deleteLater();
        co_return databaseErrorWindow(opening.failure);
    }
    window->run();
    co_return window;
}

} // namespace

namespace AppStart {

void registerRoutes() {
    HomeScreen::registerRoute();
    LoadBackendDataScreen::registerRoute();
    SettingsScreen::registerRoute();
    CashDrawerOpenScreen::registerRoute();
    KitchenDisplayPlaceholder::registerRoute();
    WebViewPage::registerRoute();
    AppNavigator::registerRoute(RouteNames::loginScreen,
                                [](const Json&) -> QWidget* { return new LoginScreen(); });
    MultiWindow::setLauncher([](QStringList arguments) { return start(std::move(arguments)); });
}

QCoro::Task<QWidget*> start(QStringList arguments, AppStartState::Collaborators with) {
    const DesktopNotifications::Identity identity{"quorbelpos", "com.example.quorbelpos",
                                                  "123e4567-e89b-12d3-a456-426614174000"};
    co_await DesktopNotifications::instance().initialize(identity, onNotificationTap);
    Language language = co_await Language::loadLanguage();

    AppStartState::Launch launch = AppStartState::launchFor(arguments);
    if (launch.customerWindow)
        co_return new SubWindowApp(launch.windowId, std::move(launch.arguments), std::move(language));
    currentLanguage() = std::move(language);
    co_return co_await startMainWindow(std::move(with));
}

} // namespace AppStart
