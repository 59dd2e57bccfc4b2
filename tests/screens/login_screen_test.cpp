#include "controller/auth_requirements_controller.h"
#include "database/database_helper.h"
#include "fake_back_office.h"
#include "helpers/app_globals.h"
#include "helpers/password_hash.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/widgets/app_button.h"
#include "helpers/widgets/app_input.h"
#include "helpers/widgets/message_bar.h"
#include "screens/app_navigator.h"
#include "screens/home_widget/home_screen.h"
#include "screens/login_screen.h"
#include "screens/my_app.h"
#include "screens/setting_widget/settings_screen.h"
#include "shell_fixture.h"

#include <QSignalSpy>
#include <QTest>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

struct LoginCall {
    std::string username;
    std::string password;
};

// The back-office login as the login screen sees it: an answer per call.
struct FakeLogin {
    std::vector<LoginCall> calls;
    std::optional<Json> answer;
    std::string error; // thrown when set

    LoginScreen::LoginFunction function() {
        return [this](std::string username, std::string password) {
            calls.push_back({username, password});
            return respond(answer, error);
        };
    }
    static QCoro::Task<std::optional<Json>> respond(std::optional<Json> answer, std::string error) {
        if (!error.empty())
            throw std::runtime_error(error);
        co_return answer;
    }
};

Json success(Json userId = 12) {
    return Json{{"status", "success"}, {"message", "Login saved"}, {"token", "tok-SECRET-123"},
                {"role", "Admin"},     {"firstName", "Sara"},      {"userId", std::move(userId)}};
}

void execSqlOnStore(const std::string& sql) {
    runTask([](std::string statement) -> QCoro::Task<void> {
        Database* db = co_await DatabaseHelper::instance().database();
        co_await db->execute(statement);
    }(sql));
}

std::string settingsFileText() {
    std::ifstream in(Settings::instance().filePath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// The root with the login screen as it comes after the splash.
class LoginFixture : public ShellTest {
protected:
    LoginScreen* openLogin() {
        m_root = own(new MyApp());
        m_root->resize(1024, 768);
        m_root->show();
        m_root->navigator()->pushReplacement(Route{RouteNames::loginScreen, nullptr});
        auto* login = qobject_cast<LoginScreen*>(m_root->navigator()->top());
        FakeTimers::settle();
        return login;
    }
    void submit(LoginScreen* login, const QString& username, const QString& password) {
        login->usernameInput()->setText(username);
        login->passwordInput()->setText(password);
        QSignalSpy finished(login, &LoginScreen::loginFinished);
        login->loginButton()->click();
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(10000));
        }
        FakeTimers::settle();
    }
    QString message() const { return m_root->messageBar()->currentText(); }
    AppNavigator* navigator() const { return m_root->navigator(); }

    MyApp* m_root = nullptr;
};

// Against a scripted login, for answers the back office seldom gives.
class LoginScreenTest : public LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        LoginScreen::setLoginFunction(m_login.function());
    }

    FakeLogin m_login;
};

TEST_F(LoginScreenTest, ASavedLoginOpensTheSalesScreenWithItsPermissions) {
    auto& s = Settings::instance();
    s.setString(SettingsKeys::username, "");
    s.setString(SettingsKeys::password, "");
    s.setString(SettingsKeys::token, "");
    s.setInt(SettingsKeys::userId, 5);
    s.setString(SettingsKeys::permissionAppType, "restaurant");
    s.setStringList("decline_5", {"stock", "unit"});
    LoginScreen* login = openLogin();
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(qobject_cast<HomeScreen*>(navigator()->top()));
    EXPECT_FALSE(qobject_cast<HomeScreen*>(navigator()->top())->orderEditMap().has_value());
    EXPECT_EQ(navigator()->depth(), 2) << "the login stays beneath";
    EXPECT_TRUE(login->isLoading());
    EXPECT_EQ(AppGlobals::userRoles, (std::vector<std::string>{"unit", "warranties", "stock"}));
    EXPECT_TRUE(m_login.calls.empty());
}

TEST_F(LoginScreenTest, APartialSavedLoginShowsTheForm) {
    for (const char* missing : {SettingsKeys::token, SettingsKeys::password, SettingsKeys::username}) {
        auto& s = Settings::instance();
        for (const char* key : {SettingsKeys::username, SettingsKeys::password, SettingsKeys::token})
            s.setString(key, "x");
        s.remove(missing);
        LoginScreen* login = openLogin();
        EXPECT_FALSE(login->isLoading()) << missing;
        EXPECT_EQ(navigator()->top(), login) << missing;
        EXPECT_TRUE(AppGlobals::userRoles.empty());
    }
}

TEST_F(LoginScreenTest, AFormLoginSavesTheLoginBuildsThePermissionsAndOpensTheSalesScreen) {
    LogCapture log;
    auto& s = Settings::instance();
    s.setString(SettingsKeys::permissionAppType, "retail");
    s.setStringList("decline_12", {"table", "stock"});
    m_login.answer = success();
    LoginScreen* login = openLogin();
    ASSERT_FALSE(login->isLoading());
    submit(login, "  alice  ", " pa ss+&= ");

    ASSERT_EQ(m_login.calls.size(), 1u);
    EXPECT_EQ(m_login.calls[0].username, "alice");
    EXPECT_EQ(m_login.calls[0].password, "pa ss+&=");
    EXPECT_EQ(s.getString(SettingsKeys::username), "alice");
    EXPECT_TRUE(s.matchesHashed(SettingsKeys::password, "pa ss+&="));
    EXPECT_TRUE(PasswordHash::isHash(s.getString(SettingsKeys::password, "")));
    EXPECT_EQ(s.getSealed(SettingsKeys::token), "tok-SECRET-123");
    EXPECT_EQ(s.getInt(SettingsKeys::userId), 12);
    EXPECT_EQ(s.getString(SettingsKeys::role), "Admin");
    EXPECT_EQ(s.getString(SettingsKeys::firstName), "Sara");
    EXPECT_EQ(AppGlobals::userRoles, (std::vector<std::string>{"table", "kitchenDisplay", "stock"}));
    EXPECT_EQ(message(), "Login Successful!");
    EXPECT_EQ(navigator()->depth(), 1) << "the sales screen replaces the login";
    EXPECT_TRUE(qobject_cast<HomeScreen*>(navigator()->top()));

    const std::string file = settingsFileText();
    EXPECT_EQ(file.find("tok-SECRET-123"), std::string::npos);
    EXPECT_EQ(file.find("pa ss+&="), std::string::npos);
    EXPECT_FALSE(log.contains("tok-SECRET-123"));
    EXPECT_FALSE(log.contains("pa ss+&="));
    EXPECT_TRUE(log.contains("12")) << "the user id is written to the console";
}

TEST_F(LoginScreenTest, TheUserIdIsAWholeNumberOrZero) {
    struct Case {
        Json userId;
        long long expected;
    };
    const Case cases[] = {{12, 12}, {"12", 12}, {nullptr, 0}, {"abc", 0}, {12.5, 0}, {"12 ", 0}};
    for (const auto& c : cases) {
        Json answer = success(c.userId);
        answer["role"] = nullptr;
        answer.erase("firstName");
        m_login.answer = answer;
        Settings::instance().setStringList("decline_0", {"expense"});
        submit(openLogin(), "bob", "pw");
        EXPECT_EQ(Settings::instance().getInt(SettingsKeys::userId), c.expected) << c.userId.dump();
        EXPECT_EQ(Settings::instance().getString(SettingsKeys::role), "");
        EXPECT_EQ(Settings::instance().getString(SettingsKeys::firstName), "");
        EXPECT_EQ(AppGlobals::isHidden("expense"), c.expected == 0) << c.userId.dump();
    }
}

TEST_F(LoginScreenTest, AFailedLoginSaysWhyAndChangesNothing) {
    struct Case {
        const char* name;
        std::optional<Json> answer;
        std::string error;
        QString username;
        QString password;
        QString message;
        bool asks;
    };
    const Case cases[] = {
        {"refused or unreachable", std::nullopt, "", "alice", "wrong",
         "Authentication failed. Please try again. null", true},
        {"not a success", Json{{"status", "error"}, {"token", "tok-9"}}, "", "alice", "pw",
         R"(Authentication failed. Please try again. {"status":"error"})", true},
        {"thrown", std::nullopt, "store locked", "alice", "pw", "Login Failed: store locked", true},
        {"no user name", success(), "", "   ", "pw", "Please enter username and password", false},
        {"no password", success(), "", "alice", "  ", "Please enter username and password", false},
    };
    for (const auto& c : cases) {
        m_login.calls.clear();
        m_login.answer = c.answer;
        m_login.error = c.error;
        AppGlobals::userRoles = {"kept"};
        LoginScreen* login = openLogin();
        submit(login, c.username, c.password);
        EXPECT_EQ(message(), c.message) << c.name;
        EXPECT_EQ(m_login.calls.size(), c.asks ? 1u : 0u) << c.name;
        EXPECT_FALSE(Settings::instance().contains(SettingsKeys::username)) << c.name;
        EXPECT_FALSE(Settings::instance().contains(SettingsKeys::token)) << c.name;
        EXPECT_EQ(AppGlobals::userRoles, std::vector<std::string>{"kept"}) << c.name;
        EXPECT_EQ(navigator()->top(), login) << c.name;
        m_timers->advance(4000);
        EXPECT_EQ(message(), "") << c.name << ": the bar goes after four seconds";
    }
}

TEST_F(LoginScreenTest, TheGearOpensTheSettingsAndEnterDoesNotSubmit) {
    m_login.answer = success();
    LoginScreen* login = openLogin();
    login->usernameInput()->setText("alice");
    login->passwordInput()->setText("pw");
    QTest::keyClick(login->passwordInput(), Qt::Key_Return);
    FakeTimers::settle();
    EXPECT_TRUE(m_login.calls.empty());

    EXPECT_EQ(login->settingsButton()->options().style, ButtonStyleType::floatingIcon);
    login->settingsButton()->click();
    EXPECT_TRUE(qobject_cast<SettingsScreen*>(navigator()->top()));
    EXPECT_EQ(navigator()->depth(), 2) << "over the login screen";
}

// Against the fake back office, through the real login.
class LoginAgainstBackOfficeTest : public LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        ASSERT_TRUE(m_fake.listen());
    }
    void storeCredentials(const std::string& baseUrl) {
        AuthRequirementsController controller;
        runTask(controller.insertAuthData(baseUrl, FakeBackOffice::demoClientId,
                                          FakeBackOffice::demoClientSecret));
    }

    FakeBackOffice m_fake;
};

TEST_F(LoginAgainstBackOfficeTest, TheDemoCashierLogsIn) {
    LogCapture log;
    storeCredentials(m_fake.baseUrl());
    Settings::instance().setString(SettingsKeys::permissionAppType, "restaurant");
    Settings::instance().setStringList("decline_1", {"stock"});
    submit(openLogin(), QString(" %1 ").arg(FakeBackOffice::demoUsername), FakeBackOffice::demoPassword);

    EXPECT_EQ(message(), "Login Successful!");
    EXPECT_TRUE(qobject_cast<HomeScreen*>(navigator()->top()));
    const auto tokenRequests = m_fake.requestsTo("/oauth/token");
    ASSERT_EQ(tokenRequests.size(), 1u);
    EXPECT_EQ(tokenRequests[0].formFields().at(0),
              (std::pair<std::string, std::string>{"username", "cashier"}));
    auto& s = Settings::instance();
    EXPECT_EQ(s.getString(SettingsKeys::username), FakeBackOffice::demoUsername);
    EXPECT_EQ(s.getSealed(SettingsKeys::token), FakeBackOffice::demoToken);
    EXPECT_TRUE(s.matchesHashed(SettingsKeys::password, FakeBackOffice::demoPassword));
    EXPECT_EQ(s.getInt(SettingsKeys::userId), 1);
    EXPECT_EQ(s.getString(SettingsKeys::role), "Admin#1");
    EXPECT_EQ(s.getString(SettingsKeys::firstName), "Demo");
    EXPECT_EQ(AppGlobals::userRoles, (std::vector<std::string>{"unit", "warranties", "stock"}));
    for (const char* secret :
         {FakeBackOffice::demoToken, FakeBackOffice::demoPassword, FakeBackOffice::demoClientSecret})
        EXPECT_FALSE(log.contains(secret)) << secret;
}

TEST_F(LoginAgainstBackOfficeTest, ARefusedOrUnreachableLoginSaysAuthenticationFailed) {
    struct Case {
        const char* name;
        std::string baseUrl; // empty: the fake's
        const char* password;
    };
    const Case cases[] = {
        {"wrong password", "", "wrong"},
        {"server down", "http://127.0.0.1:1", FakeBackOffice::demoPassword},
    };
    for (const auto& c : cases) {
        execSqlOnStore("DELETE FROM auth_requirements");
        storeCredentials(c.baseUrl.empty() ? m_fake.baseUrl() : c.baseUrl);
        submit(openLogin(), FakeBackOffice::demoUsername, c.password);
        EXPECT_EQ(message(), "Authentication failed. Please try again. null") << c.name;
        EXPECT_FALSE(Settings::instance().contains(SettingsKeys::token)) << c.name;
        EXPECT_TRUE(qobject_cast<LoginScreen*>(navigator()->top())) << c.name;
    }
}

TEST_F(LoginAgainstBackOfficeTest, EmptyFieldsAskNothingOfTheServer) {
    storeCredentials(m_fake.baseUrl());
    submit(openLogin(), "", "");
    EXPECT_EQ(message(), "Please enter username and password");
    EXPECT_TRUE(m_fake.requests().empty());
}
