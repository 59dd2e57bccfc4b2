/*
 * Exercises LoginScreenState, both at start-up, when a saved login may skip the form, and when the
 * form is submitted. A scripted login function supplies the answer, a settings file of the test's
 * own receives what is saved, and recorded shell events show which screen is opened. A successful
 * login stores the user, rebuilds the global AppGlobals::userRoles from the app type and the
 * user's decline list, and then replaces the login screen. A failed one must leave settings, roles
 * and screen as they were.
 */
#include "helpers/app_globals.h"
#include "helpers/password_hash.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"
#include "recording_shell_events.h"
#include "state/login_screen_state.h"

#include <QCoro/QCoroTimer>
#include <QSignalSpy>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

struct LoginCall {
    std::string username;
    std::string password;
};

// The back-office login as the login state sees it: an answer per call.
struct FakeLogin {
    std::vector<LoginCall> calls;
    // No value here is what the state sees for a refused login or an unreachable back office.
    std::optional<Json> answer;
    std::string error; // thrown when set

    // The returned function points back to this fake, which must therefore outlive the states that
    // use it.
    LoginScreenState::LoginFunction function() {
        return [this](std::string username, std::string password) {
            calls.push_back({username, password});
            return respond(answer, error);
        };
    }
    // A static coroutine with parameters by value: its frame owns copies of the answer and error,
    // so a test can change the fake while a call is still running.
    static QCoro::Task<std::optional<Json>> respond(std::optional<Json> answer, std::string error) {
        // Thrown inside the coroutine, so the exception reaches the state when it awaits the task,
        // not when it calls the function.
        if (!error.empty())
            throw std::runtime_error(error);
        co_return answer;
    }
};

Json loginSaved(Json userId = 12) {
    return Json{{"status", "success"}, {"message", "Login saved"}, {"token", "tok-SECRET-123"},
                {"role", "Admin"},     {"firstName", "Sara"},      {"userId", std::move(userId)}};
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const Route homeScreen{RouteNames::homeScreen, nullptr};

// The flag is written after the pause, so the variable behind the pointer must live until the task
// has ended.
QCoro::Task<std::optional<Json>> slowSuccess(bool* answered) {
    // Suspending on a timer gives control back to the caller, which can then destroy the state
    // before the answer comes.
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    *answered = true;
    co_return loginSaved(7);
}

} // namespace

// The state over its own settings file, a scripted login and recorded shell
// events: no widget, no navigator, no back office.
class LoginScreenStateTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        // This file is separate from Settings::instance(), so a test can tell whether the state
        // writes only to the store it was given.
        m_settings = std::make_unique<Settings>(supportDir() + "/login-state-settings.json");
        // The roles are global and would carry over from one test to the next, so they are cleared
        // both before and after.
        AppGlobals::userRoles.clear();
    }
    void TearDown() override {
        AppGlobals::userRoles.clear();
        PosTest::TearDown();
    }
    std::unique_ptr<LoginScreenState> state() {
        return std::make_unique<LoginScreenState>(
            LoginScreenState::Collaborators{m_login.function(), m_settings.get(), &m_shell});
    }
    // The temporary state lives until the end of the full expression, and so until runTask has
    // finished the login.
    ScreenOutcome login(const QString& username, const QString& password) {
        return runTask(state()->handleLogin(username, password));
    }

    FakeLogin m_login;
    std::unique_ptr<Settings> m_settings;
    RecordingShellEvents m_shell;
};

TEST_F(LoginScreenStateTest, ASavedLoginOpensTheSalesScreenWithItsPermissions) {
    auto& s = *m_settings;
    // All three values are empty but present: a saved login is recognised by its keys being there,
    // not by their content.
    s.setString(SettingsKeys::username, "");
    s.setString(SettingsKeys::password, "");
    s.setString(SettingsKeys::token, "");
    s.setInt(SettingsKeys::userId, 5);
    s.setString(SettingsKeys::permissionAppType, "restaurant");
    // The key ends in the user id, so user 5 gets the list "decline_5".
    s.setStringList("decline_5", {"stock", "unit"});
    auto login = state();
    QSignalSpy loading(login.get(), &LoginScreenState::loadingChanged);
    login->checkLoginStatus();

    using Move = RecordingShellEvents::Move;
    EXPECT_EQ(m_shell.steps(), (std::vector<RecordingShellEvents::Step>{{Move::goTo, homeScreen}}))
        << "over the login, which stays beneath";
    // The form is not revealed on this path: loading stays on and no change is signalled.
    EXPECT_TRUE(login->isLoading());
    EXPECT_TRUE(loading.isEmpty());
    // "warranties" is not in the decline list and comes in with the app type. The result does not
    // follow the list's order either: "stock" is given first and comes out last.
    EXPECT_EQ(AppGlobals::userRoles, (std::vector<std::string>{"unit", "warranties", "stock"}));
    EXPECT_TRUE(m_login.calls.empty());
    EXPECT_TRUE(m_shell.messages().empty());
}

TEST_F(LoginScreenStateTest, APartialSavedLoginShowsTheForm) {
    // Each pass sets all three keys and then removes one, so each key in turn is shown to be
    // required.
    for (const char* missing : {SettingsKeys::token, SettingsKeys::password, SettingsKeys::username}) {
        for (const char* key : {SettingsKeys::username, SettingsKeys::password, SettingsKeys::token})
            m_settings->setString(key, "x");
        m_settings->remove(missing);
        auto login = state();
        QSignalSpy loading(login.get(), &LoginScreenState::loadingChanged);
        login->checkLoginStatus();
        EXPECT_FALSE(login->isLoading()) << missing;
        ASSERT_EQ(loading.size(), 1) << missing;
        EXPECT_FALSE(loading[0][0].toBool()) << missing;
        EXPECT_TRUE(m_shell.steps().empty()) << missing;
        EXPECT_TRUE(AppGlobals::userRoles.empty());
    }
}

TEST_F(LoginScreenStateTest, AFormLoginSavesTheLoginBuildsThePermissionsAndOpensTheSalesScreen) {
    LogCapture log;
    auto& s = *m_settings;
    s.setString(SettingsKeys::permissionAppType, "retail");
    s.setStringList("decline_12", {"table", "stock"});
    m_login.answer = loginSaved();
    // Blanks at both ends are trimmed from name and password, while the inner blank and the signs
    // "+&=" must arrive unchanged.
    const ScreenOutcome outcome = login("  alice  ", " pa ss+&= ");

    EXPECT_EQ(outcome, ScreenOutcome::message("Login Successful!", MessageKind::information));
    ASSERT_EQ(m_login.calls.size(), 1u);
    EXPECT_EQ(m_login.calls[0].username, "alice");
    EXPECT_EQ(m_login.calls[0].password, "pa ss+&=");
    EXPECT_EQ(s.getString(SettingsKeys::username), "alice");
    // The password is kept as a hash and can only be compared, whereas the token is sealed and can
    // be read back. This is why neither plain text may appear in the settings file or the log
    // below.
    EXPECT_TRUE(s.matchesHashed(SettingsKeys::password, "pa ss+&="));
    EXPECT_TRUE(PasswordHash::isHash(s.getString(SettingsKeys::password, "")));
    EXPECT_EQ(s.getSealed(SettingsKeys::token), "tok-SECRET-123");
    EXPECT_EQ(s.getInt(SettingsKeys::userId), 12);
    EXPECT_EQ(s.getString(SettingsKeys::role), "Admin");
    EXPECT_EQ(s.getString(SettingsKeys::firstName), "Sara");
    EXPECT_FALSE(Settings::instance().contains(SettingsKeys::username)) << "only the given store is written";
    // With the app type "retail" the added entry is "kitchenDisplay"; "table" and "stock" come
    // from the list of user 12.
    EXPECT_EQ(AppGlobals::userRoles, (std::vector<std::string>{"table", "kitchenDisplay", "stock"}));
    using Move = RecordingShellEvents::Move;
    EXPECT_EQ(m_shell.steps(), (std::vector<RecordingShellEvents::Step>{{Move::replaceWith, homeScreen}}))
        << "the sales screen replaces the login";

    const std::string file = fileText(s.filePath());
    EXPECT_EQ(file.find("tok-SECRET-123"), std::string::npos);
    EXPECT_EQ(file.find("pa ss+&="), std::string::npos);
    EXPECT_FALSE(log.contains("tok-SECRET-123"));
    EXPECT_FALSE(log.contains("pa ss+&="));
    EXPECT_TRUE(log.contains("User roles: [table, kitchenDisplay, stock]")) << log.all();
    EXPECT_TRUE(log.contains("User ID: 12")) << log.all();
}

TEST_F(LoginScreenStateTest, TheUserIdIsAWholeNumberOrZero) {
    struct Case {
        Json userId;
        long long expected;
    };
    // A number or a text counts only if it is entirely a whole number: "12" gives 12, but "12 "
    // with its trailing blank, 12.5, "abc" and null give 0.
    const Case cases[] = {{12, 12}, {"12", 12}, {nullptr, 0}, {"abc", 0}, {12.5, 0}, {"12 ", 0}};
    for (const auto& c : cases) {
        Json answer = loginSaved(c.userId);
        // A null role and a missing first name must not fail the login; both are saved as empty
        // text.
        answer["role"] = nullptr;
        answer.erase("firstName");
        m_login.answer = answer;
        // This list belongs to user 0, so "expense" is hidden just in the cases whose id falls
        // back to 0.
        m_settings->setStringList("decline_0", {"expense"});
        login("bob", "pw");
        EXPECT_EQ(m_settings->getInt(SettingsKeys::userId), c.expected) << c.userId.dump();
        EXPECT_EQ(m_settings->getString(SettingsKeys::role), "");
        EXPECT_EQ(m_settings->getString(SettingsKeys::firstName), "");
        EXPECT_EQ(AppGlobals::isHidden("expense"), c.expected == 0) << c.userId.dump();
    }
}

TEST_F(LoginScreenStateTest, AFailedLoginSaysWhyAndChangesNothing) {
    struct Case {
        const char* name;
        std::optional<Json> answer;
        std::string error;
        QString username;
        QString password;
        std::string message;
        bool asks;
    };
    // The refused answer carries a token, yet the expected message shows only its status: the
    // token is left out of what the user reads. In the last two cases a blank field is caught
    // before the login function is called, so asks is false.
    const Case cases[] = {
        {"refused or unreachable", std::nullopt, "", "alice", "wrong",
         "Authentication failed. Please try again. null", true},
        {"not a success", Json{{"status", "error"}, {"token", "tok-9"}}, "", "alice", "pw",
         R"(Authentication failed. Please try again. {"status":"error"})", true},
        {"thrown", std::nullopt, "store locked", "alice", "pw", "Login Failed: store locked", true},
        {"no user name", loginSaved(), "", "   ", "pw", "Please enter username and password", false},
        {"no password", loginSaved(), "", "alice", "  ", "Please enter username and password", false},
    };
    for (const auto& c : cases) {
        LogCapture log;
        m_login.calls.clear();
        m_login.answer = c.answer;
        m_login.error = c.error;
        // A marker that would disappear if a failed login cleared or rebuilt the roles.
        AppGlobals::userRoles = {"kept"};
        EXPECT_EQ(login(c.username, c.password), ScreenOutcome::message(c.message)) << c.name;
        EXPECT_EQ(m_login.calls.size(), c.asks ? 1u : 0u) << c.name;
        EXPECT_FALSE(m_settings->contains(SettingsKeys::username)) << c.name;
        EXPECT_FALSE(m_settings->contains(SettingsKeys::token)) << c.name;
        EXPECT_EQ(AppGlobals::userRoles, std::vector<std::string>{"kept"}) << c.name;
        EXPECT_TRUE(m_shell.steps().empty()) << c.name;
        EXPECT_EQ(log.contains("❌ Login failed: store locked"), !c.error.empty()) << c.name;
    }
}

TEST_F(LoginScreenStateTest, ALoginRunsToItsEndWhenTheScreenGoesMeanwhile) {
    // The answer comes only after the state is gone, as when a second login
    // has replaced the screen in the meantime.
    bool answered = false;
    auto slowLogin = [&answered](std::string, std::string) { return slowSuccess(&answered); };
    auto login = std::make_unique<LoginScreenState>(
        LoginScreenState::Collaborators{slowLogin, m_settings.get(), &m_shell});
    // The login runs up to the timer in slowSuccess and returns suspended, so the state can be
    // destroyed while the answer is pending.
    QCoro::Task<ScreenOutcome> running = login->handleLogin("carol", "pw");
    login.reset();
    EXPECT_FALSE(answered);
    EXPECT_EQ(runTask(std::move(running)), ScreenOutcome::message("Login Successful!"));
    EXPECT_TRUE(answered);
    // Saving and navigation still happen after the state is gone. They use the settings and shell
    // events of the fixture, which outlive the running login.
    EXPECT_EQ(m_settings->getString(SettingsKeys::username), "carol");
    EXPECT_EQ(m_settings->getInt(SettingsKeys::userId), 7);
    EXPECT_EQ(m_shell.routes(), std::vector<Route>{homeScreen});
}

TEST_F(LoginScreenStateTest, TheGearOpensTheSettingsOverTheLogin) {
    state()->openSettings();
    using Move = RecordingShellEvents::Move;
    // The settings are opened with goTo, not replaceWith, so the login stays beneath them.
    EXPECT_EQ(m_shell.steps(), (std::vector<RecordingShellEvents::Step>{
                                   {Move::goTo, Route{RouteNames::settingsScreen, nullptr}}}));
}
