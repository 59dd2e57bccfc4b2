/*
 * Exercises the credential and login controllers while the selectedServer setting switches between
 * SQL Server and the local store. The fixture opens a ProcessMSSQL on a database file, the tests
 * flip the setting between calls, and the controllers talk to a fake back office for the token.
 * Results are checked twice: through the controllers, which follow the setting, and by reading
 * each store directly, which does not. Credentials live per store, so they must be stored again
 * after a switch to a store that has none.
 */
#include "api/network_utils.h"
#include "controller/auth_requirements_controller.h"
#include "controller/auth_response_controller.h"
#include "database/sqlite/auth_response_sqlite.h"
#include "fake_back_office_fixture.h"
#include "helpers/password_hash.h"
#include "helpers/secret_box.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "process_mssql.h"

#include <optional>

namespace {
// Changes only the setting; it opens no connection. The controllers read it at each call, so a
// switch takes effect from the next call on.
void chooseSqlServer() {
    Settings::instance().setString(SettingsKeys::selectedServer, SettingsKeys::sqlServerValue);
}
void chooseLocal() {
    Settings::instance().setString(SettingsKeys::selectedServer, SettingsKeys::localStoreValue);
}
} // namespace

// The credential and login controllers with the process's SQL Server
// connection on a stand-in, the store switched between calls.
class AuthControllersMSSQLTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        // Built here rather than in the constructor, after the base set-up; TearDown releases it
        // before the base tears down.
        m_server.emplace(supportDir() + "/mssql_stand_in.db", connectedAtStart());
    }
    void TearDown() override {
        m_server.reset();
        BackOfficeTest::TearDown();
    }
    // Called from SetUp, where the object is complete, so a derived fixture's override counts.
    // From the constructor it would not.
    virtual bool connectedAtStart() const { return true; }

    // Each login uses a new controller, so whatever a second login knows about the first must come
    // from the chosen store.
    std::optional<Json> login(const std::string& password = FakeBackOffice::demoPassword) {
        AuthResponseController controller;
        return runTask(controller.Authentication(FakeBackOffice::demoUsername, password));
    }
    // Reads the SQL Server side directly, and localLogins the local one, so a test can look into
    // either store whichever one is chosen.
    Rows serverLogins() { return m_server->sql("SELECT * FROM auth_response ORDER BY id"); }
    static Rows localLogins() { return runTask(AuthResponseSqlite().getAuthResponse()); }
    static std::string credentialsError() { return errorOf(NetworkUtils::getAuthCredentials()); }

    std::optional<ProcessMSSQL> m_server;
};

TEST_F(AuthControllersMSSQLTest, CredentialsFollowTheStoreChosenAtEachCall) {
    AuthRequirementsController controller; // one object across the switches
    LogCapture log;
    chooseSqlServer();
    runTask(controller.insertAuthData(m_fake.baseUrl(), FakeBackOffice::demoClientId,
                                      FakeBackOffice::demoClientSecret));
    Json rows = Json::parse(runTask(controller.getAuthData()));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["client_secret"], FakeBackOffice::demoClientSecret);
    // The controller has just returned the secret in clear, while the row itself holds it sealed.
    // Reading the table past the controller is what shows the difference.
    const Rows stored = m_server->sql("SELECT client_secret FROM auth_requirements");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(SecretBox::isSealed(stored[0]["client_secret"].get<std::string>()));
    EXPECT_EQ(runTask(NetworkUtils::getAuthCredentials()),
              (Json{{"baseUrl", m_fake.baseUrl()},
                    {"clientId", FakeBackOffice::demoClientId},
                    {"clientSecret", FakeBackOffice::demoClientSecret}}));

    chooseLocal();
    // The local store has no row and answers with an empty list, whereas SQL Server answers with
    // an empty text once its row is deleted further down. Both must lead to the same credentials
    // error.
    EXPECT_EQ(runTask(controller.getAuthData()), "[]");
    EXPECT_EQ(credentialsError(), "Failed to fetch authentication data");

    chooseSqlServer();
    // The apostrophe would end a quoted SQL text if values were pasted into the statement, and the
    // Arabic client id has to come back unchanged. The row is the table's first, so its id is 1.
    runTask(controller.updateAuthData(1, "https://o'brien.example", "عميل", "changed-secret"));
    rows = Json::parse(runTask(controller.getAuthData()));
    EXPECT_EQ(rows[0]["network_url"], "https://o'brien.example");
    EXPECT_EQ(rows[0]["client_id"], "عميل");
    EXPECT_EQ(rows[0]["client_secret"], "changed-secret");
    runTask(controller.deleteAuthData(1));
    EXPECT_EQ(runTask(controller.getAuthData()), "");
    EXPECT_EQ(credentialsError(), "Failed to fetch authentication data");
    EXPECT_TRUE(freeOfSecrets(log));
    EXPECT_FALSE(log.contains("changed-secret"));
}

TEST_F(AuthControllersMSSQLTest, EachStoreKeepsItsOwnLastLogin) {
    LogCapture log;
    chooseSqlServer();
    // Goes into the store chosen at that moment, so it is repeated after the switch to the local
    // store; without that the local login would fail for lack of credentials.
    storeCredentials();
    const auto first = login();
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["message"], "Data inserted successfully");
    EXPECT_EQ((*first)["token"], FakeBackOffice::demoToken);
    EXPECT_EQ((*first)["userId"], 1);
    Rows rows = serverLogins();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["username"], FakeBackOffice::demoUsername);
    // The columns hold hashes, so the clear values are checked with verify and not compared as
    // text.
    EXPECT_TRUE(PasswordHash::verify(rows[0]["password"].get<std::string>(), FakeBackOffice::demoPassword));
    EXPECT_TRUE(PasswordHash::verify(rows[0]["token"].get<std::string>(), FakeBackOffice::demoToken));

    chooseLocal();
    storeCredentials();
    const auto local = login();
    ASSERT_TRUE(local);
    EXPECT_EQ((*local)["message"], "Data inserted successfully") << "the local store had no login yet";
    EXPECT_EQ(localLogins().size(), 1u);

    chooseSqlServer();
    // SQL Server still has its row from the first login, so this one updates it. The local login
    // in between has no part in that decision.
    const auto again = login();
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)["message"], "Data updated successfully");
    EXPECT_EQ(serverLogins().size(), 1u) << "one row, overwritten";
    EXPECT_EQ(localLogins().size(), 1u);
    EXPECT_TRUE(freeOfSecrets(log));
}

TEST_F(AuthControllersMSSQLTest, TheNewestSqlServerLoginIsOverwritten) {
    chooseSqlServer();
    storeCredentials();
    // The two seeded rows get ids 1 and 2. The login must replace the second, called older, and
    // leave the first alone, so the highest id decides and not the name.
    m_server->sql("INSERT INTO auth_response (username, password, token) VALUES (?, ?, ?)",
                  {"old", "x", "y"});
    m_server->sql("INSERT INTO auth_response (username, password, token) VALUES (?, ?, ?)",
                  {"older", "x", "y"});
    ASSERT_TRUE(login());
    const Rows rows = serverLogins();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["username"], "old");
    EXPECT_EQ(rows[1]["username"], FakeBackOffice::demoUsername);
    const auto stored = runTask(AuthResponseController().getAuthResponse());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->id, 2);
}

TEST_F(AuthControllersMSSQLTest, AFailedLoginRowInsertFailsTheLoginWithoutShowingSecrets) {
    chooseSqlServer();
    storeCredentials();
    // Dropped after the credentials were stored, so the token request still succeeds and only
    // keeping the login fails.
    standInSqlite(m_server->standIn(), "DROP TABLE auth_response");
    // Capturing starts here; the checks below see only what the login logs.
    LogCapture log;
    EXPECT_EQ(login(), std::nullopt) << "the token was granted but could not be kept";
    EXPECT_TRUE(
        log.contains("Authentication save result: {\"status\":\"error\",\"message\":\"Error while inserting "
                     "data: Invalid object name 'auth_response'.\"}"))
        << log.all();
    EXPECT_TRUE(log.contains("Failed to save authentication response."));
    EXPECT_TRUE(freeOfSecrets(log));
}

class AuthControllersNotConnectedTest : public AuthControllersMSSQLTest {
protected:
    // The setting can still name SQL Server, but there is no open connection behind it.
    bool connectedAtStart() const override { return false; }
};

TEST_F(AuthControllersNotConnectedTest, LoginFailsBeforeAnyRequest) {
    storeCredentials(); // in the local store, which is not chosen below
    chooseSqlServer();
    LogCapture log;
    EXPECT_EQ(login(), std::nullopt);
    // The credentials are read from the chosen store before the back office is contacted, so a
    // closed connection stops the login without a request.
    EXPECT_TRUE(m_fake.requests().empty());
    EXPECT_TRUE(
        log.contains("Authentication error occurred: Exception: Failed to fetch authentication data"));
    // Saving directly reports the closed connection as an error result and does not throw. It does
    // not fall back to the local store either, which stays empty.
    const Json saved = runTask(AuthResponseController().saveAuthResponse("mona", "pw", "tok"));
    EXPECT_EQ(saved, (Json{{"status", "error"}, {"message", "Not connected to the database."}}));
    EXPECT_TRUE(localLogins().empty());
}

// What the SQL Server store may answer, and which stored login counts.
TEST(AuthResponseNewestLogin, OnlyARowWithAnIdAndItsTextsCounts) {
    // The id is what newestLogin is expected to pick from the raw answer; nullopt means that no
    // stored login counts.
    struct Case {
        const char* answer;
        std::optional<long long> id;
    };
    // A single object is taken like a list of one row. Among several rows the highest numeric id
    // wins, so 7 beats 3 and the row without an id is passed over. An id given as text does not
    // count, nor does a row whose password is null.
    const std::vector<Case> cases{
        {"", std::nullopt},
        {"not json", std::nullopt},
        {"[]", std::nullopt},
        {"5", std::nullopt},
        {"{\"id\": 4, \"username\": \"u\", \"password\": \"p\", \"token\": \"t\"}", 4},
        {"[{\"username\": \"u\", \"password\": \"p\", \"token\": \"t\"}]", std::nullopt},
        {"[{\"id\": 3, \"username\": \"u\", \"password\": \"p\", \"token\": \"t\"},"
         " {\"id\": 7, \"username\": \"u\", \"password\": \"p\", \"token\": \"t\"},"
         " {\"username\": \"u\", \"password\": \"p\", \"token\": \"t\"}]",
         7},
        {"[{\"id\": 9, \"username\": \"u\", \"password\": null, \"token\": \"t\"}]", std::nullopt},
        // The newest row cannot be read: none, so the next login adds a row
        // that can, rather than failing on this one for ever.
        {"[{\"id\": 3, \"username\": \"u\", \"password\": \"p\", \"token\": \"t\"},"
         " {\"id\": 9, \"username\": \"u\", \"token\": \"t\"}]",
         std::nullopt},
        {"[{\"id\": \"9\", \"username\": \"u\", \"password\": \"p\", \"token\": \"t\"}]", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto found = AuthResponseController::newestLogin(c.answer);
        // The id is itself optional, so finding no login and finding one without an id compare the
        // same here.
        EXPECT_EQ(found ? found->id : std::nullopt, c.id) << c.answer;
    }
}
