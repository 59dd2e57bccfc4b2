/*
 * Decides what the process starts with. launchFor reads the arguments and touches no settings,
 * while openStore reads the saved server choice and runs one of two replaceable steps, or neither.
 * Its result tells the caller which store was opened, or why the local one could not be.
 */
#include "state/app_start_state.h"

#include "controller/sale_post_table_check.h"
#include "database/database_helper.h"
#include "database/mssql/mssql_connection.h"
#include "database/mssql/mssql_helper.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

namespace {

QCoro::Task<void> connectSqlServer() {
    MSSQLHelper helper(MSSQLConnection::instance(), SalePostTableCheck::afterConnect);
    co_await helper.initializeConnection();
}

QCoro::Task<void> openLocalStore() {
    co_await DatabaseHelper::instance().database();
}

// Always returns an object. Text such as "[1]" parses but is an array, so it is logged and
// replaced by an empty object, just like broken text.
Json windowArguments(const QString& text) {
    if (text.isEmpty())
        return Json::object();
    // The last argument turns exceptions off: bad text yields a discarded value, which the next
    // check catches.
    Json parsed = Json::parse(text.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        Log::line("⚠️ The window argument is not a JSON object; it is ignored");
        return Json::object();
    }
    return parsed;
}

} // namespace

AppStartState::AppStartState() : AppStartState(Collaborators()) {}

// Fills in only the steps left empty. A null settings pointer stays null and is resolved in
// openStore.
AppStartState::AppStartState(Collaborators with) : m_with(std::move(with)) {
    if (!m_with.connectSqlServer)
        m_with.connectSqlServer = connectSqlServer;
    if (!m_with.openLocalStore)
        m_with.openLocalStore = openLocalStore;
}

AppStartState::Launch AppStartState::launchFor(const QStringList& arguments) {
    Launch launch;
    if (arguments.isEmpty() || arguments.first() != QLatin1String("multi_window"))
        return launch;
    launch.customerWindow = true;
    // value() returns an empty string past the end of the list, so "multi_window" alone gives
    // window id 0 and an empty object.
    launch.windowId = arguments.value(1).toInt();
    launch.arguments = windowArguments(arguments.value(2));
    return launch;
}

QCoro::Task<AppStartState::StoreOpening> AppStartState::openStore() {
    Settings& settings = m_with.settings ? *m_with.settings : Settings::instance();
    const std::string server = settings.getString(SettingsKeys::selectedServer, "");
    if (server == SettingsKeys::sqlServerValue) {
        const std::string address = settings.getString(SettingsKeys::serverIpAddress, "");
        const std::string port =
            settings.getString(SettingsKeys::serverPort, SettingsKeys::serverPortDefault);
        const std::string database = settings.getString(SettingsKeys::serverDatabaseName, "");
        // The default covers a port that was never saved; one that still comes back empty counts
        // as missing, and no connection is tried.
        if (address.empty() || port.empty() || database.empty())
            co_return StoreOpening{Store::none, {}};
        // Only the local branch below turns an exception into a result; one thrown by this step
        // passes on to whoever awaits openStore.
        co_await m_with.connectSqlServer();
        co_return StoreOpening{Store::sqlServer, {}};
    }
    bool failed = false;
    std::string failure;
    try {
        co_await m_with.openLocalStore();
    } catch (const std::exception& e) {
        failed = true;
        // The text is copied because what() is valid only while the exception exists.
        failure = e.what();
    }
    if (failed)
        co_return StoreOpening{Store::failed, failure};
    co_return StoreOpening{Store::local, {}};
}
