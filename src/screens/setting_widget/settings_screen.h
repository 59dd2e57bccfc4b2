#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class AdminTab;
class QStackedWidget;
class QTabWidget;
class SettingsScreenState;

// The settings screen: tabs "Color", "Size" and "Admin". The Admin tab opens
// after the admin-settings password, once per opening of the screen; what
// decides is its state (SettingsScreenState).
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget* parent = nullptr);

    static void registerRoute();

    SettingsScreenState* state() const { return m_state; }
    QTabWidget* tabs() const { return m_tabs; }
    // Null until access is granted.
    AdminTab* adminTab() const { return m_adminTab; }

signals:
    // A password check ran to its end, whatever its outcome.
    void passwordChecked(bool granted);

private:
    QWidget* _buildPasswordPrompt();
    void _showPasswordDialog();
    QCoro::Task<void> _checkPassword(QString entry);
    void _grantAdminAccess();
    void _showErrorMessage();

    SettingsScreenState* m_state;
    QTabWidget* m_tabs;
    QStackedWidget* m_admin;
    AdminTab* m_adminTab = nullptr;
};
