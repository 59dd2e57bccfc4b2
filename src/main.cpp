#include "database/database_helper.h"
#include "helpers/app_paths.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "screens/app_navigator.h"
#include "screens/home_widget/home_screen.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include <QCoro/QCoroTask>

namespace {
QCoro::Task<void> start(QMainWindow* window) {
    const std::string server = Settings::instance().getString(SettingsKeys::selectedServer, "");
    if (server != SettingsKeys::sqlServerValue) {
        try {
            co_await DatabaseHelper::instance().database();
        } catch (const std::exception& e) {
            const std::string path = AppPaths::file(DatabaseHelper::fileName);
            Log::line(std::string("❌ The database cannot be opened: ") + path + ": " + e.what());
            QMessageBox::critical(window, QObject::tr("Database"),
                                  QObject::tr("The database %1 cannot be opened:\n%2")
                                      .arg(QString::fromStdString(path), QString::fromUtf8(e.what())));
            QApplication::exit(1);
            co_return;
        }
    }
    auto* navigator = new AppNavigator(window);
    window->setCentralWidget(navigator);
    navigator->push(Route{RouteNames::homeScreen, nullptr});
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("quorbelpos");
    QApplication::setApplicationName("quorbelpos");
    HomeScreen::registerRoute();

    QMainWindow window;
    window.setWindowTitle("QuorbelPOS");
    window.resize(1280, 800);
    window.show();
    QTimer::singleShot(0, &window, [&window] { start(&window); });
    return app.exec();
}
