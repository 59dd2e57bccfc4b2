/*
 * Reads the product settings with nothing saved, changes three of them one at a time, then reads
 * them back both through the state and from the settings file. The file check shows that only
 * changed settings are stored, the untouched ones staying defaults.
 */
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"
#include "state/setting_widget/admin_widget/product_setting_widget_state.h"

#include <fstream>

using ProductSettingWidgetStateTest = PosTest;

TEST_F(ProductSettingWidgetStateTest, DefaultsHoldUntilAChangeAndEachChangeWritesOneSetting) {
    using Values = ProductSettingWidgetState::Values;
    EXPECT_EQ(ProductSettingWidgetState::loadSettings(),
              (Values{"productBox", false, "incQty", false, false}));
    // The settings file does not exist until something is saved, so failing to open it proves the
    // read had no side effect.
    EXPECT_FALSE(std::ifstream(Settings::instance().filePath()).good()) << "reading writes nothing";

    const ScreenOutcome updated = ScreenOutcome::message("Setting updated!", MessageKind::success, 800);
    EXPECT_EQ(ProductSettingWidgetState::saveSetting(SettingsKeys::productAdditionMethod, std::string("new")),
              updated);
    EXPECT_EQ(ProductSettingWidgetState::saveSetting(SettingsKeys::printOnProductSold, true), updated);
    EXPECT_EQ(
        ProductSettingWidgetState::saveSetting(SettingsKeys::productSearchMethod, std::string("searchBox")),
        updated);
    // Three of the five values moved; the two flags never saved still read false.
    EXPECT_EQ(ProductSettingWidgetState::loadSettings(), (Values{"searchBox", false, "new", false, true}));
    const Json file = Json::parse(std::ifstream(Settings::instance().filePath()));
    EXPECT_EQ(file, (Json{{"productAdditionMethod", "new"},
                          {"printOnProductSold", true},
                          {"productSearchMethod", "searchBox"}}))
        << "texts as texts, flags as booleans, nothing else";
}
