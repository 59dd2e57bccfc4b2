/*
 * Answers which store is chosen by reading the setting at each call, with nothing cached here. An
 * absent setting means the local store, and only an exact match with the SQL Server value selects
 * that one.
 */
#include "controller/store_choice.h"

#include "helpers/settings.h"
#include "helpers/settings_keys.h"

namespace StoreChoice {

std::string selectedServer() {
    return Settings::instance().getString(SettingsKeys::selectedServer, SettingsKeys::localStoreValue);
}

bool isSqlServer(const std::string& selected) { return selected == SettingsKeys::sqlServerValue; }

bool useSqlServer() { return isSqlServer(selectedServer()); }

} // namespace StoreChoice

#include <stdexcept>

namespace StoreChoice {
void sqlServerStoreMissing(const char* storeName) {
    throw std::runtime_error(std::string(storeName) + " is not available: no SQL Server connection");
}
} // namespace StoreChoice
