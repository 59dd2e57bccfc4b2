/*
 * Passes the product search, adding and printing options straight to and from the shared settings
 * store. No copy is kept here, so a caller sees a saved change only after calling loadSettings
 * again.
 */
#include "state/setting_widget/admin_widget/product_setting_widget_state.h"

#include "helpers/settings.h"
#include "helpers/settings_keys.h"

namespace {
ScreenOutcome updated() {
    return ScreenOutcome::message("Setting updated!", MessageKind::success,
                                  ProductSettingWidgetState::messageMs);
}
} // namespace

ProductSettingWidgetState::ProductSettingWidgetState(QObject* parent) : QObject(parent) {}

ProductSettingWidgetState::Values ProductSettingWidgetState::loadSettings() {
    Settings& s = Settings::instance();
    Values v;
    v.productSearchMethod =
        s.getString(SettingsKeys::productSearchMethod, SettingsKeys::productSearchMethodDefault);
    v.searchOnEnterOnly = s.getBool(SettingsKeys::searchOnEnterOnly, false);
    v.productAdditionMethod =
        s.getString(SettingsKeys::productAdditionMethod, SettingsKeys::productAdditionMethodDefault);
    v.printConfirmAlert = s.getBool(SettingsKeys::printConfirmAlert, false);
    v.printOnProductSold = s.getBool(SettingsKeys::printOnProductSold, false);
    return v;
}

ScreenOutcome ProductSettingWidgetState::saveSetting(const std::string& key, const std::string& value) {
    Settings::instance().setString(key, value);
    return updated();
}

// Picked for a real bool, but also for a string literal, since C++ prefers turning a pointer into
// bool over building a std::string; text values must therefore arrive as std::string.
ScreenOutcome ProductSettingWidgetState::saveSetting(const std::string& key, bool value) {
    Settings::instance().setBool(key, value);
    return updated();
}
