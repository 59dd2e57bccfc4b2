/*
 * Drives the permissions screen's state over a small staff list and compares its switches with the
 * lists kept in settings under "decline_" plus the member's id. A test stores lists first, then
 * opens the state, which loads the business type and after it the staff, selecting the first
 * member. Switch and business type changes are then read back from settings rather than from the
 * state, so they prove what was written. The last test needs no settings and checks the fixed rows
 * and labels.
 */
#include "helpers/app_globals.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"
#include "state/setting_widget/admin_widget/pos_permissions_widget_state.h"

#include <fstream>
#include <optional>
#include <stdexcept>

namespace {

using List = std::vector<std::string>;

// Fills in just the id, first name and user name; the other fields keep their defaults.
WaiterModel member(long long id, const std::string& first, const std::string& user) {
    WaiterModel m;
    m.id = id;
    m.firstName = first;
    m.username = user;
    return m;
}

// The captured list is const inside the lambda, so a local copy is returned and the source can be
// asked again with the same answer.
POSPermissionsWidgetState::StaffSource staffOf(std::vector<WaiterModel> staff) {
    return [staff]() -> QCoro::Task<std::vector<WaiterModel>> {
        std::vector<WaiterModel> copy = staff;
        co_return copy;
    };
}

// The marker tells a list that was never written from one that was written empty.
List stored(const std::string& id) {
    return Settings::instance().getStringList(std::string("decline_") + id).value_or(List{"<unset>"});
}

} // namespace

// Holds the state in an optional so that one test can open the screen several times.
class POSPermissionsWidgetStateTest : public PosTest {
protected:
    // Each call destroys the previous state and builds a new one from the settings as they are
    // now, so a reference from an earlier call must not be used afterwards. Lists have to be
    // stored before this call to be seen.
    POSPermissionsWidgetState& open(std::vector<WaiterModel> staff = {member(12, "Mona", "mona"),
                                                                      member(7, "Ali", "ali")}) {
        m_state.emplace(staffOf(std::move(staff)));
        m_state->loadAppType();
        runTask(m_state->loadStaff());
        return *m_state;
    }
    std::optional<POSPermissionsWidgetState> m_state;
};

// The default staff come as 12 then 7, so "first" means the order of the source, not the lowest id
// or the first name by alphabet.
TEST_F(POSPermissionsWidgetStateTest, OpeningSelectsTheFirstMemberAndShowsTheirStoredDeclines) {
    Settings::instance().setStringList("decline_12", {"paid", "legacyKey", "runningOrder_reprint"});
    auto& state = open();
    EXPECT_EQ(state.selectedStaffId(), "12");
    EXPECT_EQ(state.appType(), "retail") << "what the login applies with nothing saved";
    EXPECT_FALSE(Settings::instance().contains(SettingsKeys::permissionAppType)) << "not written on opening";
    // Nothing is stored for 99 here, so the roles built for it come from the defaults alone. A row
    // should be hidden exactly when its key is among them, which ties the screen to the login.
    const std::vector<std::string> applied = AppGlobals::buildUserRoles(99);
    for (const char* key : {"unit", "warranties", "table", "kitchenDisplay"})
        EXPECT_EQ(POSPermissionsWidgetState::isHiddenFor(key, state.appType()),
                  std::find(applied.begin(), applied.end(), key) != applied.end())
            << key;
    // The switches come from the known rows, not from the stored list: "legacyKey" is stored but
    // adds no switch.
    EXPECT_EQ(state.switchStates().size(), 45u);
    EXPECT_TRUE(state.isDeclined("paid"));
    EXPECT_TRUE(state.isDeclined("runningOrder_reprint"));
    EXPECT_FALSE(state.isDeclined("last10Sales_reprint")) << "the two Reprint rows are apart";
    EXPECT_FALSE(state.switchStates().contains("legacyKey"));

    state.selectStaff("7");
    EXPECT_FALSE(state.isDeclined("paid"));
}

// One switch at a time on a stored list: on appends when absent, off removes
// the first occurrence, unknown keys stay, other members are untouched.
TEST_F(POSPermissionsWidgetStateTest, SwitchesChangeOnlyTheSelectedMembersList) {
    struct Case {
        List before;
        std::string key;
        bool declined;
        List after;
    };
    const std::vector<Case> cases{
        {{}, "paid", true, {"paid"}},
        {{"paid"}, "paid", true, {"paid"}},
        {{"legacyKey", "paid"}, "search", true, {"legacyKey", "paid", "search"}},
        {{"paid", "legacyKey", "paid"}, "paid", false, {"legacyKey", "paid"}},
        {{"legacyKey"}, "paid", false, {"legacyKey"}},
        {{"unit"}, "last10Sales_delete", true, {"unit", "last10Sales_delete"}},
    };
    auto& s = Settings::instance();
    // Every case rewrites both lists and reopens the state, so nothing carries over from the case
    // before.
    for (const Case& c : cases) {
        s.setStringList("decline_12", c.before);
        s.setStringList("decline_7", {"other"});
        auto& state = open();
        state.updatePermission(c.key, c.declined);
        EXPECT_EQ(stored("12"), c.after) << c.key;
        // In the case with "paid" stored twice, the switch reads off although the second copy is
        // still in the list.
        EXPECT_EQ(state.isDeclined(c.key), c.declined);
        EXPECT_EQ(stored("7"), List{"other"});
    }
}

// Changes follow each other with no wait between them, so each must build on the list the one
// before it left.
TEST_F(POSPermissionsWidgetStateTest, ABurstOfChangesToOneListLosesNone) {
    auto& state = open();
    const List keys{"paid", "search", "unit", "table", "stock", "nonSynced_sync"};
    for (const auto& key : keys)
        state.updatePermission(key, true);
    // Off removes "search" from second place and on appends it again, which is why it ends up
    // last.
    state.updatePermission("search", false);
    state.updatePermission("search", true);
    EXPECT_EQ(stored("12"), (List{"paid", "unit", "table", "stock", "nonSynced_sync", "search"}));
}

TEST_F(POSPermissionsWidgetStateTest, ABusinessTypeWritesItsFourDefaultsInOrder) {
    auto& s = Settings::instance();
    s.setStringList("decline_12", {"unit", "paid", "warranties", "table"});
    s.setStringList("decline_7", {"unit"});
    auto& state = open();
    // Retail takes out "unit" and "warranties", keeps the "table" already there and appends
    // "kitchenDisplay"; "paid" is not one of the four and stays.
    state.saveAppType("retail");
    EXPECT_EQ(s.getString(SettingsKeys::permissionAppType), "retail");
    EXPECT_EQ(stored("12"), (List{"paid", "table", "kitchenDisplay"}));
    EXPECT_EQ(stored("7"), List{"unit"});
    // Starting from paid, table, kitchenDisplay, the restaurant type removes the last two and
    // appends "unit" and "warranties".
    state.saveAppType("restaurant");
    EXPECT_EQ(stored("12"), (List{"paid", "unit", "warranties"}));
}

TEST_F(POSPermissionsWidgetStateTest, WithNoStaffOnlyTheBusinessTypeIsWritten) {
    auto& state = open({});
    EXPECT_EQ(state.selectedStaffId(), std::nullopt);
    state.saveAppType("retail");
    // With nobody selected there is no list to change, so this must not create a "decline_" entry.
    state.updatePermission("paid", true);
    EXPECT_EQ(Settings::instance().getString(SettingsKeys::permissionAppType), "retail");
    // Counting the keys in the file itself catches a stray entry under any name.
    const Json file = Json::parse(std::ifstream(Settings::instance().filePath()));
    EXPECT_EQ(file.size(), 1u) << file.dump();
}

TEST_F(POSPermissionsWidgetStateTest, AFailedStaffReadEndsLoadingWithNoStaff) {
    LogCapture log;
    POSPermissionsWidgetState state([]() -> QCoro::Task<std::vector<WaiterModel>> {
        throw std::runtime_error("disk gone");
        // Never reached, but it makes the lambda a coroutine, so the exception is raised when the
        // task is awaited and not by the call itself.
        co_return {};
    });
    runTask(state.loadStaff());
    EXPECT_FALSE(state.isLoading());
    EXPECT_TRUE(state.staff().empty());
    EXPECT_TRUE(log.contains("Error loading staff: disk gone"));
}

// Which rows each business type offers.
TEST(POSPermissionsRows, EachBusinessTypeHidesItsTwoRows) {
    struct Case {
        const char* type;
        List hidden;
    };
    const std::vector<Case> cases{
        {"restaurant", {"unit", "warranties"}}, {"retail", {"table", "kitchenDisplay"}}, {"cafe", {}}};
    for (const Case& c : cases) {
        // Collected in the order of the three key lists, so the comparison also pins where the
        // hidden rows stand.
        List hidden;
        for (const auto* keys : {&POSPermissionsWidgetState::mainScreenKeys(),
                                 &POSPermissionsWidgetState::topBarNavigationKeys(),
                                 &POSPermissionsWidgetState::topBarSettingsKeys()})
            for (const auto& key : *keys)
                if (POSPermissionsWidgetState::isHiddenFor(key, c.type))
                    hidden.push_back(key);
        EXPECT_EQ(hidden, c.hidden) << c.type;
    }
    EXPECT_EQ(POSPermissionsWidgetState::getPermissionDisplayName("reprint"), "Reprint");
    EXPECT_EQ(POSPermissionsWidgetState::getPermissionDisplayName("settingMenu"), "Setting");
    EXPECT_EQ(POSPermissionsWidgetState::getPermissionDisplayName("customerCopy"), "Customer's Copy");
    // A key without a label of its own is shown as it is.
    EXPECT_EQ(POSPermissionsWidgetState::getPermissionDisplayName("runningOrder_reprint"),
              "runningOrder_reprint");
}
