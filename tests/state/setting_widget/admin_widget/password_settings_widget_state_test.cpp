/*
 * Saves both admin passwords through the widget state, then checks what was kept from three sides:
 * the gate's answer, the raw setting and the text of the settings file. Saving and checking meet
 * only in the settings store, under the same key.
 */
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"
#include "state/access/password_gate.h"
#include "state/setting_widget/admin_widget/password_settings_widget_state.h"

#include <fstream>
#include <sstream>

using PasswordSettingsWidgetStateTest = PosTest;

// Both passwords are kept as hashes, written as typed (an empty one too), and
// the gate then takes exactly that text.
TEST_F(PasswordSettingsWidgetStateTest, APasswordIsSavedHashedAndOpensItsGateAsTyped) {
    // An empty optional leaves the gate no default to compare with, so a match has to come from
    // the saved value.
    const auto noDefault = [] { return std::optional<std::string>(); };
    struct Case {
        const char* key;
        const char* title;
        std::string text;
    };
    // The outer spaces in the first text would expose any trimming.
    for (const Case& c : {Case{SettingsKeys::adminSettingPassword, "Admin Setting Password", " Pass 1 "},
                          Case{SettingsKeys::deleteDataPassword, "Delete Data Password", ""}}) {
        LogCapture log;
        EXPECT_EQ(runTask(PasswordSettingsWidgetState::savePassword(c.key, c.title, c.text)),
                  ScreenOutcome::message(std::string(c.title) + " saved successfully", MessageKind::success));
        EXPECT_TRUE(runTask(PasswordGate::matches(c.key, c.text, nullptr, noDefault))) << c.key;
        EXPECT_FALSE(runTask(PasswordGate::matches(c.key, c.text + "x", nullptr, noDefault)));
        EXPECT_NE(Settings::instance().getString(c.key), c.text);
        EXPECT_TRUE(log.lines().empty());
    }
    std::ifstream in(Settings::instance().filePath());
    std::stringstream text;
    text << in.rdbuf();
    // Searches without the outer spaces, so a trimmed plain copy would be found too.
    EXPECT_EQ(text.str().find("Pass 1"), std::string::npos);
}
