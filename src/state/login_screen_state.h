#pragma once

#include "helpers/json.h"
#include "shell/screen_outcome.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class Settings;
class ShellEvents;

// The login screen's state. With a saved login (user name, password and token,
// even empty ones) it opens the sales screen over the login screen at once and
// stays loading beneath it; otherwise it clears loading so the form shows. A
// login through the form asks the back office, saves the login, builds the
// hidden-feature list and replaces the login screen with the sales screen.
class LoginScreenState : public QObject {
    Q_OBJECT
public:
    // The back-office login: trimmed user name and password in; the result map
    // ({"status": "success", "token", "role", "firstName", "userId"}) out, or
    // nothing on any failure.
    using LoginFunction =
        std::function<QCoro::Task<std::optional<Json>>(std::string username, std::string password)>;

    // What the state talks to; each one left empty is the real one.
    struct Collaborators {
        LoginFunction login;          // AuthResponseController::Authentication
        Settings* settings = nullptr; // the settings store of the process
        ShellEvents* shell = nullptr; // the installed shell events, at each use
    };

    // With the real collaborators.
    explicit LoginScreenState(QObject* parent = nullptr);
    explicit LoginScreenState(Collaborators with, QObject* parent = nullptr);

    bool isLoading() const { return m_loading; }

    // The saved-login check, run once the screen is on the navigator.
    void checkLoginStatus();
    // A login through the form with the fields' texts as typed. Runs to its
    // end even when the screen is gone meanwhile. Answers the message for the
    // message bar.
    QCoro::Task<ScreenOutcome> handleLogin(QString username, QString password);
    // The gear button: the settings screen over the login screen.
    void openSettings();

signals:
    void loadingChanged(bool loading);

private:
    static QCoro::Task<ScreenOutcome> login(Collaborators with, std::string username, std::string password);
    void setLoading(bool loading);

    Collaborators m_with;
    bool m_loading = true;
};
