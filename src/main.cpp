#include "controller/stored_api_credentials.h"
#include "helpers/log.h"
#include "helpers/open_file_limit.h"
#include "helpers/settings.h"
#include "screens/app_start.h"
#include "screens/app_theme.h"
#include "screens/qt_speech.h"
#include "screens/web_view/web_engine_controller.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Before anything is opened: sockets, pipes and event handles all count
    // against one limit, and the session's soft limit is often low.
    if (!OpenFileLimit::raiseToHard())
        Log::line("⚠️ The limit of open files could not be raised");
    // The web view needs these before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    WebEngineController::configureSandbox();
    QApplication app(argc, argv);
    QApplication::setOrganizationName("quorbelpos");
    QApplication::setApplicationName("quorbelpos");
    AppTheme::apply(app);
    QtSpeech speech;
    Speech::setInstance(&speech);
    // The back-office clients read their credentials through the chosen store.
    StoredApiCredentials credentials;
    ApiCredentials::install(&credentials);
    AppStart::registerRoutes();

    // The windows, and the LAN server with them, are gone when this returns.
    const int code = AppStart::exec(QApplication::arguments().mid(1));
    // Settings reach their file from a writer thread: nothing still queued is lost.
    Settings::instance().flush();
    return code;
}
