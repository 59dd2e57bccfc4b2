/*
 * Reads and writes one text setting in the shared store, with no copy held here and no format
 * check.
 */
#include "state/setting_widget/admin_widget/waiter_ip_settings_widget_state.h"

#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <QString>

WaiterIpSettingsWidgetState::WaiterIpSettingsWidgetState(QObject* parent) : QObject(parent) {}

std::string WaiterIpSettingsWidgetState::loadIpAddress() {
    return Settings::instance().getString(SettingsKeys::waiterIpAddress, "");
}

// Text of blanks only is stored as empty, and the success message is the same either way.
ScreenOutcome WaiterIpSettingsWidgetState::saveIpAddress(const std::string& text) {
    Settings::instance().setString(SettingsKeys::waiterIpAddress,
                                   QString::fromStdString(text).trimmed().toStdString());
    return ScreenOutcome::message("Waiter IP Address saved successfully", MessageKind::success);
}
