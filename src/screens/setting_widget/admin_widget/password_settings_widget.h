#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <string>

class AppInput;
class QVBoxLayout;

// "Password Setting": the admin-settings and delete-data passwords. Saved
// passwords are kept as hashes and never shown: the fields start empty.
class PasswordSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit PasswordSettingsWidget(QWidget* parent = nullptr);

signals:
    // A password was written.
    void passwordSaved();

private:
    void _buildPasswordCard(QVBoxLayout* layout, const QString& icon, const char* key, const QString& title);
    QCoro::Task<void> _savePassword(std::string key, std::string title, AppInput* field);
};
