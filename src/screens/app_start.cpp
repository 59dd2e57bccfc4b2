#include "screens/app_start.h"

#include "database/database_helper.h"
#include "database/mssql/mssql_connection.h"
#include "database/mssql/mssql_helper.h"
#include "helpers/app_paths.h"
#include "helpers/desktop_notifications.h"
#include "helpers/language.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "screens/app_navigator.h"
#include "screens/home_widget/home_screen.h"
#include "screens/login_screen.h"
#include "screens/main_window_app.h"
#include "screens/multi_window.h"
#include "screens/setting_widget/settings_screen.h"
#include "screens/sub_window_app.h"

#include <QApplication>
#include <QMessageBox>

namespace {

AppStart::SqlServerConnect& sqlServerConnect() {
    static AppStart::SqlServerConnect connect;
    return connect;
}

// Starts the process's SQL Server connection from the saved server settings
// (not waiting for the server's answer).
QCoro::Task<void> connectSqlServer() {
    MSSQLHelper helper(MSSQLConnection::instance());
    co_await helper.initializeConnection();
}

void onNotificationTap(const std::string& payload) {
    Log::line("Notification clicked! Payload: " + payload);
}

QCoro::Task<void> showWindow(WindowManager* manager) {
    co_await manager->show();
    co_await manager->focus();
    co_await manager->setFullScreen(true);
}

Json windowArguments(const QString& text) {
    if (text.isEmpty())
        return Json::object();
    Json parsed = Json::parse(text.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        Log::line("⚠️ The window argument is not a JSON object; it is ignored");
        return Json::object();
    }
    return parsed;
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

QCoro::Task<QWidget*> startMainWindow() {
    auto* window = new MainWindowApp();
    WindowManager* manager = &window->windowManager();
    co_await manager->ensureInitialized();
    WindowOptions options;
    manager->waitUntilReadyToShow(options, [manager] { return showWindow(manager); });

    auto& settings = Settings::instance();
    const std::string server = settings.getString(SettingsKeys::selectedServer, "");
    if (server == SettingsKeys::sqlServerValue) {
        const std::string address = settings.getString(SettingsKeys::serverIpAddress, "");
        const std::string port =
            settings.getString(SettingsKeys::serverPort, SettingsKeys::serverPortDefault);
        const std::string database = settings.getString(SettingsKeys::serverDatabaseName, "");
        if (!address.empty() && !port.empty() && !database.empty()) {
            const AppStart::SqlServerConnect connect =
                sqlServerConnect() ? sqlServerConnect() : AppStart::SqlServerConnect(connectSqlServer);
            co_await connect();
        }
    } else {
        std::string failure;
        try {
            co_await DatabaseHelper::instance().database();
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (!failure.empty()) {
            window->hide();
            window->deleteLater();
            co_return databaseErrorWindow(failure);
        }
    }
    window->run();
    co_return window;
}

} // namespace

namespace AppStart {

void setSqlServerConnect(SqlServerConnect connect) {
    sqlServerConnect() = std::move(connect);
}

void registerRoutes() {
    HomeScreen::registerRoute();
    SettingsScreen::registerRoute();
    AppNavigator::registerRoute(RouteNames::loginScreen,
                                [](const Json&) -> QWidget* { return new LoginScreen(); });
    MultiWindow::setLauncher([](QStringList arguments) { return start(std::move(arguments)); });
}

QCoro::Task<QWidget*> start(QStringList arguments) {
    const DesktopNotifications::Identity identity{"quorbelpos", "com.example.quorbelpos",
                                                  "123e4567-e89b-12d3-a456-426614174000"};
    co_await DesktopNotifications::instance().initialize(identity, onNotificationTap);
    Language language = co_await Language::loadLanguage();

    if (!arguments.isEmpty() && arguments.first() == QLatin1String("multi_window")) {
        const int windowId = arguments.value(1).toInt();
        co_return new SubWindowApp(windowId, windowArguments(arguments.value(2)), std::move(language));
    }
    currentLanguage() = std::move(language);
    co_return co_await startMainWindow();
}

} // namespace AppStart
