#pragma once

#include "state/access/password_gate.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

class Settings;

// The settings screen's state: whether the Admin tab is open. Access is
// granted by a correct admin-settings password and lasts as long as the
// screen; the next opening asks again.
class SettingsScreenState : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        Settings* settings = nullptr;           // the process's store when null
        PasswordGate::DefaultPassword fallback; // the installation's default when empty
    };

    explicit SettingsScreenState(QObject* parent = nullptr);
    SettingsScreenState(Collaborators with, QObject* parent = nullptr);

    bool adminAccess() const { return m_adminAccess; }

    // Whether the entry opens the Admin tab, the setting read afresh. The
    // check does not touch this state, which may be gone when it ends.
    QCoro::Task<bool> checkPassword(const QString& entry) const;
    // Grants access for the screen's life; never taken back.
    void grantAdminAccess();

    static constexpr const char* wrongPasswordText = "Incorrect password. Please try again.";

signals:
    void adminAccessGranted();

private:
    Collaborators m_with;
    bool m_adminAccess = false;
};
