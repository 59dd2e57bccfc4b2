/*
 * Checks how the second window's position and size travel between text fields, numbers held by the
 * section and the settings. loadSettings() fills the held numbers and returns them as texts;
 * saveSettings() parses the texts over the held numbers and stores the result. The check box is
 * held the same way until a save, and a reset stores the defaults itself.
 */
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"
#include "state/setting_widget/admin_widget/dual_screen_settings_widget_state.h"

#include <fstream>

using Texts = DualScreenSettingsWidgetState::Texts;
using Numbers = DualScreenSettingsWidgetState::Numbers;
using DualScreenSettingsWidgetStateTest = PosTest;

namespace {
// The fallback -1 is a value no test saves, so a key that was not written shows up in the
// comparison.
Numbers savedNumbers() {
    auto& s = Settings::instance();
    return {s.getDouble(SettingsKeys::offsetX, -1), s.getDouble(SettingsKeys::offsetY, -1),
            s.getDouble(SettingsKeys::width, -1), s.getDouble(SettingsKeys::height, -1)};
}
} // namespace

TEST_F(DualScreenSettingsWidgetStateTest, DefaultsShowWithAPointAndAZero) {
    DualScreenSettingsWidgetState state;
    EXPECT_EQ(state.loadSettings(), (Texts{"1000.0", "0.0", "800.0", "800.0"}));
    EXPECT_FALSE(state.showSubWindow());
    Settings::instance().setDouble(SettingsKeys::width, 1024.5);
    // Stored as an integer but read as a double, so it still shows as "600.0".
    Settings::instance().setInt(SettingsKeys::height, 600);
    EXPECT_EQ(state.loadSettings(), (Texts{"1000.0", "0.0", "1024.5", "600.0"}));
}

// Each field parsed on its own: a text that is not a finite C-locale decimal
// keeps the number held before.
TEST_F(DualScreenSettingsWidgetStateTest, SaveParsesEachFieldAndKeepsTheHeldNumberForNoNumber) {
    struct Case {
        const char* text;
        double width;
    };
    // Outer spaces, a plus sign and an exponent are accepted: "1e3" gives 1000. A decimal comma,
    // hexadecimal, trailing letters, "nan" and "inf" leave the 640 that was loaded.
    const std::vector<Case> cases{
        {"1280", 1280}, {" -20.5 ", -20.5}, {"0.25", 0.25}, {"1e3", 1000}, {"+7", 7},     {"nan", 640},
        {"inf", 640},   {"1,5", 640},       {"0x10", 640},  {"", 640},     {"12px", 640}, {"abc", 640},
    };
    for (const Case& c : cases) {
        Settings::instance().setDouble(SettingsKeys::width, 640);
        DualScreenSettingsWidgetState state;
        // Takes 640 into the section; a rejected text falls back to this held number.
        state.loadSettings();
        EXPECT_EQ(state.saveSettings({"-100", "12.5", c.text, "720"}),
                  ScreenOutcome::message("Settings saved successfully!", MessageKind::success));
        // The other three fields are saved even when the width is rejected.
        EXPECT_EQ(savedNumbers(), (Numbers{-100, 12.5, c.width, 720})) << c.text;
    }
}

TEST_F(DualScreenSettingsWidgetStateTest, TheCheckBoxIsHeldUntilSaveAndResetSavesTheDefaults) {
    DualScreenSettingsWidgetState state;
    state.loadSettings();
    state.setShowSubWindow(true);
    EXPECT_FALSE(Settings::instance().contains(SettingsKeys::showSubWindow));
    state.saveSettings({"5", "6", "7", "8"});
    EXPECT_EQ(Settings::instance().getBool(SettingsKeys::showSubWindow), true);

    // An unrelated setting, there to show that the reset does not clear the whole file.
    Settings::instance().setString(SettingsKeys::language, "Arabic");
    ScreenOutcome outcome = ScreenOutcome::done();
    // The texts for the fields are returned, while the message comes back through the parameter.
    EXPECT_EQ(state.resetSettings(outcome), (Texts{"1000.0", "0.0", "800.0", "800.0"}));
    EXPECT_EQ(outcome, ScreenOutcome::message("Settings saved successfully!", MessageKind::success));
    EXPECT_EQ(savedNumbers(), (Numbers{1000, 0, 800, 800}));
    EXPECT_EQ(Settings::instance().getBool(SettingsKeys::showSubWindow), false);
    EXPECT_EQ(Settings::instance().getString(SettingsKeys::language), "Arabic") << "only its five values";
    // Read from the file itself, since getDouble() would hide a whole number stored as an integer:
    // 1000 has to be written as 1000.0.
    const Json file = Json::parse(std::ifstream(Settings::instance().filePath()));
    EXPECT_TRUE(file[SettingsKeys::offsetX].is_number_float()) << "kept as a double";
}
