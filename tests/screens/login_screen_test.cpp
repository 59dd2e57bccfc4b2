/*
 * Checks where the login screen leads and what it leaves behind, with the real root widget and
 * navigator around it. One group of tests looks at the screen alone: a saved login that moves on
 * by itself, and the plain form. The other sends logins to a fake back office, whose address and
 * client credentials must be stored before the form is submitted. Each test opens the screen, lets
 * the timers settle, and then reads the message bar, the navigator's stack, the settings and the
 * requests received.
 */
#include "controller/auth_requirements_controller.h"
#include "database/database_helper.h"
#include "fake_back_office.h"
#include "helpers/app_globals.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "screens/app_navigator.h"
#include "screens/home_widget/home_screen.h"
#include "screens/login_screen.h"
#include "screens/my_app.h"
#include "screens/setting_widget/settings_screen.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/app_input.h"
#include "screens/widgets/message_bar.h"
#include "shell_fixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

void execSqlOnStore(const std::string& sql) {
    // The statement is a parameter, not a capture, so it is copied into the coroutine's frame and
    // lives as long as the coroutine; a capture would live only in the lambda object.
    runTask([](std::string statement) -> QCoro::Task<void> {
        Database* db = co_await DatabaseHelper::instance().database();
        co_await db->execute(statement);
    }(sql));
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
        // Taken before the timers settle, because a saved login then puts the sales screen on top
        // and the cast would give null.
        auto* login = qobject_cast<LoginScreen*>(m_root->navigator()->top());
        FakeTimers::settle();
        return login;
    }
    void submit(LoginScreen* login, const QString& username, const QString& password) {
        login->usernameInput()->setText(username);
        login->passwordInput()->setText(password);
        QSignalSpy finished(login, &LoginScreen::loginFinished);
        login->loginButton()->click();
        // A login that ended during the click has already sent its signal, and waiting for another
        // would time out and fail.
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(10000));
        }
        FakeTimers::settle();
    }
    QString message() const { return m_root->messageBar()->currentText(); }
    AppNavigator* navigator() const { return m_root->navigator(); }

    // Null until openLogin, which message() and navigator() therefore need first. Each openLogin
    // sets a new root, and both then speak of that one.
    MyApp* m_root = nullptr;
};

// The widget over its state: the busy ring while loading, the form after.
// What a login does is tested on LoginScreenState.
using LoginScreenTest = LoginFixture;

TEST_F(LoginScreenTest, ASavedLoginOpensTheSalesScreenOverTheBusyLogin) {
    // Set before openLogin, since the move to the sales screen is over by the time it returns.
    auto& s = Settings::instance();
    for (const char* key : {SettingsKeys::username, SettingsKeys::password, SettingsKeys::token})
        s.setString(key, "");
    // With a location chosen the sales screen's top bar opens no other screen.
    s.setInt(SettingsKeys::selectedLocationId, 1);
    LoginScreen* login = openLogin();
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(qobject_cast<HomeScreen*>(navigator()->top()));
    EXPECT_FALSE(qobject_cast<HomeScreen*>(navigator()->top())->orderEditMap().has_value());
    // A depth of 2 shows a push; a replacement would have left 1.
    EXPECT_EQ(navigator()->depth(), 2) << "the login stays beneath";
    EXPECT_TRUE(login->isLoading());
    // isVisibleTo asks only about the input within the login, so the sales screen on top does not
    // affect the answer.
    EXPECT_FALSE(login->usernameInput()->isVisibleTo(login)) << "only the progress ring";
}

TEST_F(LoginScreenTest, TheFormShowsTheGearOpensTheSettingsAndEnterDoesNotSubmit) {
    LoginScreen* login = openLogin();
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->isLoading());
    EXPECT_TRUE(login->usernameInput()->isVisibleTo(login));
    // Empty fields: a login tried now would say so at once.
    QTest::keyClick(login->passwordInput(), Qt::Key_Return);
    FakeTimers::settle();
    EXPECT_EQ(message(), "") << "no login was tried";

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
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its server.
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
    // Capture starts before the credentials are stored, so the search for secrets at the end
    // covers that step as well as the login.
    LogCapture log;
    storeCredentials(m_fake.baseUrl());
    Settings::instance().setString(SettingsKeys::permissionAppType, "restaurant");
    Settings::instance().setStringList("decline_1", {"stock"});
    // The spaces around the name are deliberate: " cashier " must reach the server, and the
    // settings, as "cashier".
    submit(openLogin(), QString(" %1 ").arg(FakeBackOffice::demoUsername), FakeBackOffice::demoPassword);

    EXPECT_EQ(message(), "Login Successful!");
    // No business location is chosen yet: the sales screen's top bar opened
    // the load-data screen over it.
    ASSERT_EQ(navigator()->depth(), 2);
    // The sales screen is at the bottom, so a typed login replaces the login screen, unlike a
    // saved one, which leaves it beneath.
    EXPECT_TRUE(qobject_cast<HomeScreen*>(navigator()->widget(0)));
    EXPECT_EQ(AppNavigator::routeNameOf(navigator()->top()), RouteNames::loadBackendRouteName);
    const auto tokenRequests = m_fake.requestsTo("/oauth/token");
    // Fatal, because the next check reads the first request. One request also means the login was
    // not sent twice.
    ASSERT_EQ(tokenRequests.size(), 1u);
    EXPECT_EQ(tokenRequests[0].formFields().at(0),
              (std::pair<std::string, std::string>{"username", "cashier"}));
    auto& s = Settings::instance();
    EXPECT_EQ(s.getString(SettingsKeys::username), FakeBackOffice::demoUsername);
    // The token is read back in full, while the password can only be compared with its hash.
    EXPECT_EQ(s.getSealed(SettingsKeys::token), FakeBackOffice::demoToken);
    EXPECT_TRUE(s.matchesHashed(SettingsKeys::password, FakeBackOffice::demoPassword));
    EXPECT_EQ(s.getInt(SettingsKeys::userId), 1);
    EXPECT_EQ(s.getString(SettingsKeys::role), "Admin#1");
    EXPECT_EQ(s.getString(SettingsKeys::firstName), "Demo");
    // Order counts in this comparison: "stock", from the decline_1 list stored above, comes after
    // the other two.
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
    // Both cases must give the same message, whether the server refuses the password or nothing
    // answers at the address.
    const Case cases[] = {
        {"wrong password", "", "wrong"},
        {"server down", "http://127.0.0.1:1", FakeBackOffice::demoPassword},
    };
    for (const auto& c : cases) {
        // Removes the row of the case before, so the login finds only the address stored for this
        // one.
        execSqlOnStore("DELETE FROM auth_requirements");
        storeCredentials(c.baseUrl.empty() ? m_fake.baseUrl() : c.baseUrl);
        // A new root for each case brings a new message bar, so an earlier case's text cannot pass
        // for this one's.
        submit(openLogin(), FakeBackOffice::demoUsername, c.password);
        EXPECT_EQ(message(), "Authentication failed. Please try again. null") << c.name;
        EXPECT_FALSE(Settings::instance().contains(SettingsKeys::token)) << c.name;
        EXPECT_TRUE(qobject_cast<LoginScreen*>(navigator()->top())) << c.name;
    }
}

TEST_F(LoginAgainstBackOfficeTest, EmptyFieldsAskNothingOfTheServer) {
    // Stored although no request is expected, so that a missing server address cannot be the
    // reason for the silence.
    storeCredentials(m_fake.baseUrl());
    submit(openLogin(), "", "");
    EXPECT_EQ(message(), "Please enter username and password");
    // Looks at requests to every path, not just the token's.
    EXPECT_TRUE(m_fake.requests().empty());
}
