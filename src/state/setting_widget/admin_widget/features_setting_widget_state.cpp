/*
 * Holds one on/off value for WebSocket notifications; a save changes the held value and the
 * setting together, so the two do not drift apart.
 */
#include "state/setting_widget/admin_widget/features_setting_widget_state.h"

#include "helpers/settings.h"
#include "helpers/settings_keys.h"

FeaturesSettingWidgetState::FeaturesSettingWidgetState(QObject* parent) : QObject(parent) {}

void FeaturesSettingWidgetState::loadFeatureSettings() {
    // A setting that was never written reads as off.
    m_enabled = Settings::instance().getBool(SettingsKeys::enableWebSocketNotification, false);
}

ScreenOutcome FeaturesSettingWidgetState::saveFeatureSettings(bool enabled) {
    m_enabled = enabled;
    Settings::instance().setBool(SettingsKeys::enableWebSocketNotification, enabled);
    return ScreenOutcome::message(std::string("WebSocket Notification ") + (enabled ? "enabled" : "disabled"),
                                  MessageKind::success);
}
