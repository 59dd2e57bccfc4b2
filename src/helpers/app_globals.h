#pragma once

#include <string>
#include <vector>

class Settings;

// Process-wide state of the signed-in user.
class AppGlobals {
public:
    // The hidden-feature list: permission keys whose controls are hidden or
    // locked for the user who signed in. Empty until a login builds it;
    // replaced whole by each login.
    static std::vector<std::string> userRoles;

    static bool isHidden(const std::string& key);

    // The list for a user: the business type's defaults ("restaurant": unit,
    // warranties; anything else or unset: table, kitchenDisplay), then the
    // user's stored declined keys ("decline_<id>"), each key once, first place kept.
    static std::vector<std::string> buildUserRoles(long long userId);
    // The same, read from the given settings store.
    static std::vector<std::string> buildUserRoles(long long userId, Settings& settings);
};
