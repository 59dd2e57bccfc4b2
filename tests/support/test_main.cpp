#include "api/lan/local_server.h"
#include "controller/stored_api_credentials.h"
#include "helpers/password_hash.h"
#include "screens/web_view/web_engine_controller.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    WebEngineController::configureSandbox();
    QApplication app(argc, argv);
    // Every window's LAN server listens on loopback only, on a port of its own.
    LocalServer::defaults().address = QHostAddress(QHostAddress::LocalHost);
    LocalServer::defaults().port = 0;
    LocalServer::defaults().interfaces = {};
    QApplication::setOrganizationName("quorbelpos-tests");
    QApplication::setApplicationName("quorbelpos-tests");
    PasswordHash::setFastProfile(true);
    StoredApiCredentials credentials;
    ApiCredentials::install(&credentials);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
