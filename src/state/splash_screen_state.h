#pragma once

#include <QObject>

class ShellEvents;

// The splash screen's state: once started, it waits the splash time and then
// replaces the splash with the login screen, whatever the user does meanwhile.
// Nothing happens when the state is gone before the time is up.
class SplashScreenState : public QObject {
    Q_OBJECT
public:
    // Shell events left empty are the installed ones at the time of use.
    explicit SplashScreenState(ShellEvents* shell = nullptr, QObject* parent = nullptr);

    void navigateToLogin();

private:
    ShellEvents* m_shell;
};
