/*
 * Follows a login through AuthResponseController with the local store: stored credentials, the
 * token request, the user details, then a row that is inserted or overwritten. The fake back
 * office answers unless a test scripts a reply for a path, and nothing can be requested before
 * storeCredentials has run. A failed login yields nullopt, with its cause in the log. Several
 * tests also search that log for secrets, so new log lines on this path must leave them out.
 */
#include "controller/auth_response_controller.h"
#include "database/database_helper.h"
#include "database/sqlite/auth_response_sqlite.h"
#include "fake_back_office_fixture.h"
#include "helpers/password_hash.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <QTcpServer>

#include <functional>

class AuthResponseControllerTest : public BackOfficeTest {
protected:
    std::optional<Json> login(const std::string& user = FakeBackOffice::demoUsername,
                              const std::string& password = FakeBackOffice::demoPassword) {
        return runTask(m_controller.Authentication(user, password));
    }
    // Goes straight to the local table, past the controller, so the tests see the columns exactly
    // as stored.
    Rows storedLogins() { return runTask(AuthResponseSqlite().getAuthResponse()); }

    AuthResponseController m_controller;
};

TEST_F(AuthResponseControllerTest, LoginGivesItsMapAndKeepsOnlyHashes) {
    storeCredentials();
    LogCapture log;
    const auto first = login();
    ASSERT_TRUE(first);
    // Comparing the dumped texts checks the complete map at once: an extra key or a null in place
    // of a value would fail.
    EXPECT_EQ(first->dump(), Json({{"status", "success"},
                                   {"message", "Data inserted successfully"},
                                   {"token", FakeBackOffice::demoToken},
                                   {"role", "Admin#1"},
                                   {"firstName", "Demo"},
                                   {"userId", 1}})
                                 .dump());
    Rows rows = storedLogins();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["username"], FakeBackOffice::demoUsername);
    // The returned map carries the token in clear, but the row may hold hashes only, for the token
    // as well as the password. verify ties each hash to its own clear value, so swapped columns
    // would be noticed.
    for (const auto& [column, clear] : {std::pair{"password", FakeBackOffice::demoPassword},
                                        std::pair{"token", FakeBackOffice::demoToken}}) {
        const std::string stored = rows[0][column];
        EXPECT_TRUE(PasswordHash::isHash(stored)) << column;
        EXPECT_TRUE(PasswordHash::verify(stored, clear)) << column;
    }

    // The first login left a row, so this one takes the update path and the table stays at one
    // row.
    const auto second = login();
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)["message"], "Data updated successfully");
    EXPECT_EQ(storedLogins().size(), 1u) << "one row, overwritten";
    EXPECT_TRUE(log.contains("Authentication successful, token saved!"));
    EXPECT_TRUE(freeOfSecrets(log));
    EXPECT_FALSE(log.contains("\u26A0\uFE0F The back-office address")) << "loopback http is no warning";
}

TEST_F(AuthResponseControllerTest, FailedLoginsGiveNone) {
    LogCapture log;
    // Runs before any credentials exist, so the login ends without a single request to the back
    // office.
    EXPECT_EQ(login(), std::nullopt) << "no credentials stored";
    EXPECT_TRUE(m_fake.requests().empty());
    EXPECT_TRUE(
        log.contains("Authentication error occurred: Exception: Failed to fetch authentication data"));

    storeCredentials();
    EXPECT_EQ(login(FakeBackOffice::demoUsername, "wrong"), std::nullopt);
    EXPECT_TRUE(
        log.contains("Authentication error occurred: Exception: Error during authentication: Exception: "
                     "Failed to authenticate: 401"));
    // The refused login must not leave a row behind, as a later login would take it for the newest
    // one and overwrite it.
    EXPECT_TRUE(storedLogins().empty());

    // The hanging reply never completes, so this setting is what ends the request. One second
    // keeps the test short and also appears in the expected message.
    Settings::instance().setInt(SettingsKeys::httpInactivityTimeoutSeconds, 1);
    m_fake.script("POST", "/oauth/token", FakeReply::hanging());
    EXPECT_EQ(login(), std::nullopt) << "a silent server";
    EXPECT_TRUE(log.contains("No data from the server for 1 s"));
    EXPECT_TRUE(freeOfSecrets(log));
}

TEST_F(AuthResponseControllerTest, EachFailedLoginNamesItsCauseOnTheConsole) {
    // An address where nothing listens: a port this test held and let go.
    QTcpServer closed;
    // Port 0 lets the system pick a free port.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // Has to be read before close, since a QTcpServer that is not listening reports port 0.
    const std::string nobody = "http://127.0.0.1:" + std::to_string(closed.serverPort());
    closed.close();

    // The arrange step puts the back office and the credentials into the state the case needs;
    // cause is text that the log must then contain.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string password;
        std::string cause;
    };
    // A 400 with invalid_grant is reported like a wrong password, and a connection that fails gets
    // its own hint about address and network. A 500 has no friendlier wording, so the underlying
    // error is shown with its status.
    const std::vector<Case> cases{
        {"no credentials", [] {}, FakeBackOffice::demoPassword,
         "Login failed: no API credentials are saved (Settings, API credentials)."},
        {"wrong password", [this] { storeCredentials(); }, "wrong",
         "Login failed: wrong user name or password."},
        {"refused grant",
         [this] {
             storeCredentials();
             m_fake.script("POST", "/oauth/token", FakeReply::json(400, {{"error", "invalid_grant"}}));
         },
         FakeBackOffice::demoPassword, "Login failed: wrong user name or password."},
        {"nobody listening", [this, nobody] { storeCredentials(nobody); }, FakeBackOffice::demoPassword,
         "Login failed: the back office cannot be reached (check the address and the network)."},
        {"server fault",
         [this] {
             storeCredentials();
             m_fake.script("POST", "/oauth/token", FakeReply::json(500, {{"message", "down"}}));
         },
         FakeBackOffice::demoPassword,
         "Login failed: Error during authentication: Exception: Failed to authenticate: 500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the credentials of the previous case, such as the address where nobody listens,
        // so that each arrange step starts from none.
        execSql("DELETE FROM auth_requirements");
        c.arrange();
        // Created after arrange and anew in each round, so the cause found below comes from this
        // login alone.
        LogCapture log;
        EXPECT_EQ(login(FakeBackOffice::demoUsername, c.password), std::nullopt);
        EXPECT_TRUE(log.contains(c.cause)) << log.all();
        EXPECT_TRUE(freeOfSecrets(log));
    }
}

TEST_F(AuthResponseControllerTest, UserDetailsMissingStillLogsIn) {
    storeCredentials();
    // Only the user details fail here; the token was granted before, and that is enough for a
    // login.
    m_fake.script("GET", "/public/connector/api/user/loggedin", FakeReply::json(500, Json::object()));
    const auto result = login();
    ASSERT_TRUE(result);
    EXPECT_EQ((*result)["status"], "success");
    // The keys stay in the map with null values, so a reader can look them up without first
    // testing whether they exist.
    for (const char* key : {"role", "firstName", "userId"}) {
        ASSERT_TRUE(result->contains(key)) << key;
        EXPECT_TRUE((*result)[key].is_null()) << key;
    }
}

TEST_F(AuthResponseControllerTest, TheNewestStoredLoginIsOverwritten) {
    storeCredentials();
    // Inserted in one statement into an empty table, giving ids 1 and 2; the login must overwrite
    // row 2.
    execSql("INSERT INTO auth_response (username, password, token) VALUES ('old', 'x', 'y'), ('older', 'x', "
            "'y')");
    ASSERT_TRUE(login());
    const Rows rows = storedLogins();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["username"], "old");
    EXPECT_EQ(rows[1]["username"], FakeBackOffice::demoUsername) << "the row with the highest id";
    // Reading back through the controller picks the same row that the login overwrote.
    const auto stored = runTask(m_controller.getAuthResponse());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->id, 2);
}
