/*
 * Starts a one-shot timer bound to this object and, when it fires, sends a login route to the
 * shell events chosen at that moment.
 */
#include "state/splash_screen_state.h"

#include "helpers/timers.h"
#include "shell/shell_events.h"

SplashScreenState::SplashScreenState(ShellEvents* shell, QObject* parent) : QObject(parent), m_shell(shell) {}

void SplashScreenState::navigateToLogin() {
    Timers::singleShot(Timers::durations().splashMs, this, [this] {
        ShellEvents& shell = m_shell ? *m_shell : ShellEvents::installed();
        shell.replaceWith(Route{RouteNames::loginScreen, nullptr});
    });
}
