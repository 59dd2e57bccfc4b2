#include "database/mssql/mssql_helper.h"

#include "helpers/settings.h"
#include "helpers/settings_keys.h"

namespace {
// Runs on after initializeConnection has returned; records the outcome.
QCoro::Task<void> connectAndRecord(MSSQLConnection* connection, MSSQLHelper::AfterConnect afterConnect,
                                   std::string server, std::string database, std::string user,
                                   std::string password) {
    try {
        const bool connected = co_await connection->connect(std::move(server), std::move(database),
                                                            std::move(user), std::move(password), "30");
        // Looked at before the outcome is recorded, so whoever waits for the
        // outcome knows the look is over.
        if (connected && afterConnect)
            co_await afterConnect(*connection);
        Settings::instance().setBool(SettingsKeys::isMssqlConnected, connected);
    } catch (const std::exception& e) {
        Settings::instance().setBool(SettingsKeys::isMssqlConnected, false);
        Settings::instance().setString(SettingsKeys::mssqlError, e.what());
    }
}
} // namespace

QCoro::Task<void> MSSQLHelper::initializeConnection() {
    Settings& settings = Settings::instance();
    const std::string address = settings.getString(SettingsKeys::serverIpAddress, "");
    const std::string port =
        settings.getString(SettingsKeys::serverPort).value_or(SettingsKeys::serverPortDefault);
    const std::string database = settings.getString(SettingsKeys::serverDatabaseName, "");
    const std::string user = settings.getString(SettingsKeys::serverUsername, "");
    const std::string password = settings.getSealed(SettingsKeys::serverPassword).value_or("");
    if (address.empty() || database.empty() || user.empty() || password.empty())
        co_return;
    // Started, not awaited: the connect answers whenever the server does.
    connectAndRecord(&m_connection, m_afterConnect, address + "," + port, database, user, password);
    co_return;
}
