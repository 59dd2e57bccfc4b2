/*
 * Checks the admin password and keeps the access flag as two separate steps: checkPassword only
 * answers, so its caller must call grantAdminAccess on true.
 */
#include "state/setting_widget/settings_screen_state.h"

#include "helpers/settings_keys.h"

SettingsScreenState::SettingsScreenState(QObject* parent) : SettingsScreenState(Collaborators(), parent) {}

SettingsScreenState::SettingsScreenState(Collaborators with, QObject* parent)
    : QObject(parent), m_with(std::move(with)) {}

QCoro::Task<bool> SettingsScreenState::checkPassword(const QString& entry) const {
    return PasswordGate::matches(SettingsKeys::adminSettingPassword, entry.toStdString(), m_with.settings,
                                 m_with.fallback);
}

void SettingsScreenState::grantAdminAccess() {
    // A repeated grant emits no second signal.
    if (m_adminAccess)
        return;
    m_adminAccess = true;
    emit adminAccessGranted();
}
