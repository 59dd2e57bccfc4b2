/*
 * Builds and searches the list of feature keys hidden from the signed-in user.
 */
#include "helpers/app_globals.h"

#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <algorithm>

std::vector<std::string> AppGlobals::userRoles;

bool AppGlobals::isHidden(const std::string& key) {
    return std::find(userRoles.begin(), userRoles.end(), key) != userRoles.end();
}

// Only returns the list; userRoles changes when the caller assigns the result.
std::vector<std::string> AppGlobals::buildUserRoles(long long userId) {
    return buildUserRoles(userId, Settings::instance());
}

std::vector<std::string> AppGlobals::buildUserRoles(long long userId, Settings& settings) {
    const auto appType = settings.getString(SettingsKeys::permissionAppType);
    std::vector<std::string> roles;
    if (appType && *appType == "restaurant")
        roles = {"unit", "warranties"};
    else
        roles = {"table", "kitchenDisplay"};
    const auto declined = settings.getStringList(SettingsKeys::declinePrefix + std::to_string(userId));
    if (declined) {
        // Skips keys already listed: for "restaurant" with "unit" and "reports" declined, the
        // result is unit, warranties, reports.
        for (const auto& key : *declined)
            if (std::find(roles.begin(), roles.end(), key) == roles.end())
                roles.push_back(key);
    }
    return roles;
}
