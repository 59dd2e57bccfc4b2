#include "database/stores.h"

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

} // namespace Stores
