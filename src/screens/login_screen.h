#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class AppButton;
class AppInput;
class LoginScreenState;
class QStackedWidget;

// The login screen: a progress ring while its state is loading, else the
// form; the gear button opens the settings before anyone logs in. What a
// saved login or a form login does is its state's (LoginScreenState).
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget* parent = nullptr);

    bool isLoading() const;
    AppInput* usernameInput() const { return m_username; }
    AppInput* passwordInput() const { return m_password; }
    AppButton* loginButton() const { return m_loginButton; }
    AppButton* settingsButton() const { return m_settingsButton; }

signals:
    // A login through the form ran to its end, whatever its outcome.
    void loginFinished();

private:
    QCoro::Task<void> _handleLogin();
    void showLoading(bool loading);
    QWidget* buildForm();

    LoginScreenState* m_state;
    QStackedWidget* m_pages;
    AppInput* m_username = nullptr;
    AppInput* m_password = nullptr;
    AppButton* m_loginButton = nullptr;
    AppButton* m_settingsButton = nullptr;
};
