#include "state/login_screen_state.h"

#include "controller/auth_response_controller.h"
#include "helpers/app_globals.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "shell/shell_events.h"

#include <charconv>

namespace {

QCoro::Task<std::optional<Json>> backOfficeLogin(std::string username, std::string password) {
    AuthResponseController controller;
    co_return co_await controller.Authentication(std::move(username), std::move(password));
}

Settings& settingsOf(const LoginScreenState::Collaborators& with) {
    return with.settings ? *with.settings : Settings::instance();
}

ShellEvents& shellOf(const LoginScreenState::Collaborators& with) {
    return with.shell ? *with.shell : ShellEvents::installed();
}

// A member read as text: empty when absent or null.
std::string textOf(const Json& map, const char* key) {
    auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The whole number written by a member's text form; 0 when there is none.
long long wholeNumberOf(const Json& map, const char* key) {
    auto it = map.find(key);
    if (it == map.end())
        return 0;
    const std::string text = it->is_string() ? it->get<std::string>() : it->dump();
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end ? value : 0;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text = "[";
    for (size_t i = 0; i < items.size(); ++i)
        text += (i ? ", " : "") + items[i];
    return text + "]";
}

} // namespace

LoginScreenState::LoginScreenState(QObject* parent) : LoginScreenState(Collaborators(), parent) {}

LoginScreenState::LoginScreenState(Collaborators with, QObject* parent)
    : QObject(parent), m_with(std::move(with)) {
    if (!m_with.login)
        m_with.login = backOfficeLogin;
}

void LoginScreenState::setLoading(bool loading) {
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged(loading);
}

void LoginScreenState::checkLoginStatus() {
    Settings& settings = settingsOf(m_with);
    if (!settings.contains(SettingsKeys::username) || !settings.contains(SettingsKeys::password) ||
        !settings.contains(SettingsKeys::token)) {
        setLoading(false);
        return;
    }
    // Declined permissions hold after a restart too, not only after a form login.
    AppGlobals::userRoles = AppGlobals::buildUserRoles(settings.getInt(SettingsKeys::userId, 0), settings);
    shellOf(m_with).goTo(Route{RouteNames::homeScreen, nullptr});
}

void LoginScreenState::openSettings() {
    shellOf(m_with).goTo(Route{RouteNames::settingsScreen, nullptr});
}

QCoro::Task<ScreenOutcome> LoginScreenState::handleLogin(QString username, QString password) {
    // The run owns copies of what it needs: a second press may replace this
    // screen, and with it this state, while the first login is still running.
    return login(m_with, username.trimmed().toStdString(), password.trimmed().toStdString());
}

QCoro::Task<ScreenOutcome> LoginScreenState::login(Collaborators with, std::string username,
                                                   std::string password) {
    if (username.empty() || password.empty())
        co_return ScreenOutcome::message("Please enter username and password");
    try {
        const std::optional<Json> answer = co_await with.login(username, password);
        const bool success =
            answer && answer->is_object() && answer->contains("status") && (*answer)["status"] == "success";
        if (!success) {
            Json shown = answer.value_or(Json());
            // A failed answer never carries a token onto the screen.
            if (shown.is_object())
                shown.erase("token");
            co_return ScreenOutcome::message("Authentication failed. Please try again. " + shown.dump());
        }
        const std::string token = textOf(*answer, "token");
        const std::string role = textOf(*answer, "role");
        const std::string firstName = textOf(*answer, "firstName");
        const long long userId = wholeNumberOf(*answer, "userId");

        Settings& settings = settingsOf(with);
        settings.setString(SettingsKeys::username, username);
        // Only the presence of a saved password is read again: keep a hash.
        settings.setHashed(SettingsKeys::password, password);
        // The token is sent again as the bearer header: keep it restorable.
        settings.setSealed(SettingsKeys::token, token);
        settings.setInt(SettingsKeys::userId, userId);
        settings.setString(SettingsKeys::role, role);
        settings.setString(SettingsKeys::firstName, firstName);

        AppGlobals::userRoles = AppGlobals::buildUserRoles(userId, settings);
        Log::line("User roles: " + joined(AppGlobals::userRoles));
        Log::line("User ID: " + std::to_string(userId));
        Log::line("Role: " + role);
        Log::line("First name: " + firstName);

        shellOf(with).replaceWith(Route{RouteNames::homeScreen, nullptr});
        co_return ScreenOutcome::message("Login Successful!");
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Login failed: ") + e.what());
        co_return ScreenOutcome::message(std::string("Login Failed: ") + e.what());
    }
}
