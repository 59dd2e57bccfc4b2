/*
 * Checks how buildUserRoles joins two sources held in Settings: a default list picked by the
 * stored business type, then the user's own declined list, added without repeats. Every case sets
 * or removes both settings first, because the cases share one Settings instance.
 */
#include "helpers/app_globals.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"

#include <optional>

class AppGlobalsTest : public PosTest {};

TEST_F(AppGlobalsTest, DefaultsOfTheBusinessTypeThenTheDeclinedKeysOnce) {
    using List = std::vector<std::string>;
    struct Case {
        std::optional<std::string> appType;
        std::optional<List> declined; // stored for the user
        long long userId;
        List expected;
    };
    // The fifth case stores stock, unit, stock, expense: unit is already a default and the second
    // stock is a repeat, so only stock and expense are added. The type is matched exactly:
    // "Restaurant" gets the same list as no type.
    const Case cases[] = {
        {"restaurant", std::nullopt, 3, {"unit", "warranties"}},
        {std::nullopt, std::nullopt, 3, {"table", "kitchenDisplay"}},
        {"Restaurant", std::nullopt, 3, {"table", "kitchenDisplay"}},
        {"retail", List{"table", "stock"}, 3, {"table", "kitchenDisplay", "stock"}},
        {"restaurant",
         List{"stock", "unit", "stock", "expense"},
         0,
         {"unit", "warranties", "stock", "expense"}},
        {"retail", List{}, 12, {"table", "kitchenDisplay"}},
    };
    for (const auto& c : cases) {
        auto& s = Settings::instance();
        if (c.appType)
            s.setString(SettingsKeys::permissionAppType, *c.appType);
        else
            s.remove(SettingsKeys::permissionAppType);
        s.remove("decline_" + std::to_string(c.userId));
        if (c.declined)
            s.setStringList("decline_" + std::to_string(c.userId), *c.declined);
        // Another user's list never counts.
        s.setStringList("decline_" + std::to_string(c.userId + 1), {"other"});
        EXPECT_EQ(AppGlobals::buildUserRoles(c.userId), c.expected) << c.appType.value_or("(unset)");
    }
}
