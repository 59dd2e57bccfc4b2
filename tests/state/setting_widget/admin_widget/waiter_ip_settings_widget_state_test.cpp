/*
 * Saves a waiter address through the widget state and reads it back from both the settings and the
 * state, starting from an empty store that loads as empty text.
 */
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"
#include "state/setting_widget/admin_widget/waiter_ip_settings_widget_state.h"

using WaiterIpSettingsWidgetStateTest = PosTest;

TEST_F(WaiterIpSettingsWidgetStateTest, TheAddressIsSavedTrimmedAndUnchecked) {
    EXPECT_EQ(WaiterIpSettingsWidgetState::loadIpAddress(), "");
    // Spaces and tabs go from the ends only: "not an address" keeps its inner ones, and blanks
    // alone become an empty text.
    for (const auto& [typed, kept] : std::vector<std::pair<std::string, std::string>>{
             {"  192.168.1.100 \t", "192.168.1.100"}, {"not an address", "not an address"}, {"   ", ""}}) {
        EXPECT_EQ(WaiterIpSettingsWidgetState::saveIpAddress(typed),
                  ScreenOutcome::message("Waiter IP Address saved successfully", MessageKind::success));
        EXPECT_EQ(Settings::instance().getString(SettingsKeys::waiterIpAddress), kept);
        EXPECT_EQ(WaiterIpSettingsWidgetState::loadIpAddress(), kept);
    }
}
