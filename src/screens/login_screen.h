#pragma once

#include "helpers/json.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class AppButton;
class AppInput;
class QStackedWidget;

// The login screen. With a saved login (user name, password and token, even
// empty ones) it opens the sales screen over itself at once and stays behind
// it busy; otherwise it shows the form. A form login asks the back office,
// saves the login, builds the hidden-feature list and replaces itself with the
// sales screen. The gear button opens the settings before anyone logs in.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    // The back-office login: trimmed user name and password in; the result map
    // ({"status": "success", "token", "role", "firstName", "userId"}) out, or
    // nothing on any failure.
    using LoginFunction =
        std::function<QCoro::Task<std::optional<Json>>(std::string username, std::string password)>;
    // Replaces the back-office login (tests); nullptr restores the default,
    // AuthResponseController::Authentication.
    static void setLoginFunction(LoginFunction login);

    explicit LoginScreen(QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    AppInput* usernameInput() const { return m_username; }
    AppInput* passwordInput() const { return m_password; }
    AppButton* loginButton() const { return m_loginButton; }
    AppButton* settingsButton() const { return m_settingsButton; }

signals:
    // A login through the form ran to its end, whatever its outcome.
    void loginFinished();

private:
    QCoro::Task<void> _checkLoginStatus();
    QCoro::Task<void> _handleLogin();
    void setLoading(bool loading);
    QWidget* buildForm();

    bool m_loading = true;
    QStackedWidget* m_pages;
    AppInput* m_username = nullptr;
    AppInput* m_password = nullptr;
    AppButton* m_loginButton = nullptr;
    AppButton* m_settingsButton = nullptr;
};
