/*
 * Turns the selected-server setting into a choice between the local and the SQL Server store.
 */
#include "database/stores.h"

#include "database/mssql/mssql_service.h"
#include "database/sqlite_service.h"

#include "helpers/settings.h"
#include "helpers/settings_keys.h"

namespace Stores {

std::string selectedServer() {
    return Settings::instance().getString(SettingsKeys::selectedServer, SettingsKeys::localStoreValue);
}

bool isSqlServer(const std::string& selected) {
    return selected == SettingsKeys::sqlServerValue;
}

bool useSqlServer() {
    return isSqlServer(selectedServer());
}

TableDeleteService& tableDeleteService() {
    // Both services are built on the first call, whichever store is selected, so
    // MSSQLConnection::instance() is reached even then.
    static SqliteService local;
    static MSSQLService server(MSSQLConnection::instance());
    return chosen<TableDeleteService>(local, server);
}

} // namespace Stores
