/*
 * Checks the path from stored credentials to a sent request: a credential text is reduced to base
 * URL, client id and secret, a session joins the URL with the saved token, and sendJson turns
 * session and body into an HTTP request. The fixture tests run these coroutines against a fake
 * server and compare the result or the text of what was thrown. The installed source, the selected
 * server and the token are shared state read at call time, so the order of statements inside a
 * test decides what a call sees.
 */
#include "api/api_credentials.h"
#include "api/network_utils.h"
#include "database/stores.h"
#include "fake_back_office_fixture.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

class NetworkUtilsTest : public BackOfficeTest {};

namespace {

// A credentials source that answers a fixed text, installed while it lives;
// the one installed before comes back after.
class ScriptedApiCredentials : public ApiCredentials {
public:
    // The current source is noted while the members are initialised, before install(this) in the
    // body replaces it; read any later, m_before would point at this object itself.
    explicit ScriptedApiCredentials(std::string text) : m_text(std::move(text)), m_before(&installed()) {
        install(this);
    }
    ~ScriptedApiCredentials() override { install(m_before); }
    QCoro::Task<std::string> authData() override { co_return m_text; }

private:
    std::string m_text;
    // Not owned: the earlier source must outlive this object, because the destructor installs it
    // again.
    ApiCredentials* m_before;
};

} // namespace

TEST(CredentialsTextTest, RowsAndTheirFailures) {
    const std::pair<std::string, std::string> failures[] = {
        {"", "Failed to fetch authentication data"},
        {"[]", "Failed to fetch authentication data"},
        {"5", "Error parsing JSON in AuthRequirements: Exception: Unexpected data format: 5"},
        {"[1", "Error parsing JSON in AuthRequirements: Exception: [json.exception.parse_error.101]"},
        {R"([{"client_id": 5}])", "Error parsing JSON in AuthRequirements: Exception: "},
        {R"({"id": "x"})", "Error parsing JSON in AuthRequirements: Exception: "},
    };
    for (const auto& [text, expected] : failures)
        try {
            NetworkUtils::credentialsFromAuthData(text);
            ADD_FAILURE() << "nothing thrown for " << text;
        } catch (const std::exception& e) {
            // A search from position 0 backwards can match only at the start, so this is a prefix
            // test; the wording the JSON library adds after the prefix is left open.
            EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << text << ": " << e.what();
        }

    EXPECT_EQ(
        NetworkUtils::credentialsFromAuthData(
            R"([{"id":2,"network_url":"https://a","client_id":"7","client_secret":"s1"},{"id":1,"network_url":"https://b"}])"),
        (Json{{"baseUrl", "https://a"}, {"clientId", "7"}, {"clientSecret", "s1"}}))
        << "the first row counts";
    EXPECT_EQ(NetworkUtils::credentialsFromAuthData(R"({"id":3})"),
              (Json{{"baseUrl", ""}, {"clientId", ""}, {"clientSecret", ""}}))
        << "an object is one row; missing columns are empty texts";
}

TEST(StoreChoiceTest, OnlyTheExactTextSelectsSqlServer) {
    // The comparison neither trims nor folds case: a space before or after the text, or none
    // between the words, is enough to make it false.
    for (const char* other : {"", "SQLite", "sql server", "SQL Server ", " SQL Server", "SQLServer"})
        EXPECT_FALSE(Stores::isSqlServer(other)) << other;
    EXPECT_TRUE(Stores::isSqlServer("SQL Server"));
}

TEST_F(NetworkUtilsTest, CredentialsAreReadAfreshFromTheChosenStore) {
    // Nothing is stored yet, and that gives the same message as an empty text or an empty list of
    // rows.
    EXPECT_EQ(errorOf(NetworkUtils::getAuthCredentials()), "Failed to fetch authentication data");
    storeCredentials("https://first.example");
    storeCredentials("https://second.example");
    const Json credentials = runTask(NetworkUtils::getAuthCredentials());
    EXPECT_EQ(credentials, (Json{{"baseUrl", "https://first.example"},
                                 {"clientId", FakeBackOffice::demoClientId},
                                 {"clientSecret", FakeBackOffice::demoClientSecret}}));

    // The setting is read at every call: switching it switches the store.
    Settings::instance().setString(SettingsKeys::selectedServer, "SQL Server");
    // The two rows went into the store selected before and do not serve as a fallback once the
    // other one is chosen.
    EXPECT_EQ(errorOf(NetworkUtils::getAuthCredentials()), "Failed to fetch authentication data");
    // Lower case fails the exact match, so the choice returns to the first store, where the rows
    // still are.
    Settings::instance().setString(SettingsKeys::selectedServer, "sql server");
    EXPECT_NO_THROW(runTask(NetworkUtils::getAuthCredentials()));
}

// The clients ask whatever source is installed, never a store of their own;
// with none installed they find no credentials.
TEST_F(NetworkUtilsTest, CredentialsComeFromTheInstalledSourceAndNoneWithoutOne) {
    ScriptedApiCredentials scripted(
        R"([{"id":1,"network_url":"https://office.example","client_id":"4","client_secret":"s"}])");
    EXPECT_EQ(runTask(NetworkUtils::getAuthCredentials()),
              (Json{{"baseUrl", "https://office.example"}, {"clientId", "4"}, {"clientSecret", "s"}}));
    // The destructor of scripted still runs at the end of the test and installs the earlier
    // source, so this removal does not reach later tests.
    ApiCredentials::uninstall(&scripted);
    EXPECT_EQ(errorOf(NetworkUtils::getAuthCredentials()), "Failed to fetch authentication data");
}

TEST_F(NetworkUtilsTest, SessionNeedsATokenButNotAUrl) {
    // The row exists but its URL is empty, which leaves the token as the one thing the session
    // lacks.
    storeCredentials("");
    EXPECT_EQ(errorOf(NetworkUtils::apiSession()), "Missing API credentials");
    saveToken("t-1");
    const ApiSession session = runTask(NetworkUtils::apiSession());
    EXPECT_EQ(session.baseUrl, "");
    EXPECT_EQ(session.token, "t-1");
    // An empty URL gives a relative address, which the HTTP client refuses.
    EXPECT_THROW(runTask(NetworkUtils::sendJson(HttpClient::Method::Get, session, "/connector/api/brand")),
                 HttpError);
    Settings::instance().remove(SettingsKeys::token);
    EXPECT_EQ(errorOf(NetworkUtils::apiSession()), "Missing API credentials")
        << "a token removed since the last call is seen at once";
}

TEST_F(NetworkUtilsTest, JsonRequestCarriesTheThreeHeadersAndTheEncodedBody) {
    // The base ends in a slash and the path begins with one, so plain joining gives the double
    // slash expected below.
    const ApiSession session{m_fake.baseUrl() + "/", "tok"};
    // Members must go out in insertion order, b before a, with 2.0 keeping its fraction and the
    // Arabic text sent as plain UTF-8 instead of escapes.
    Json body = {{"b", 1}, {"a", 2.0}, {"text", "قطر"}};
    runTask(NetworkUtils::sendJson(HttpClient::Method::Put, session, "/connector/api/sell/5", body));
    ASSERT_EQ(m_fake.requests().size(), 1u);
    const RecordedRequest& r = m_fake.requests()[0];
    EXPECT_EQ(r.method, "PUT");
    EXPECT_EQ(r.target, "//connector/api/sell/5") << "no slash added or removed";
    EXPECT_EQ(r.appHeaders(), (FakeHeaders{{"content-type", "application/json"},
                                           {"accept", "application/json"},
                                           {"authorization", "Bearer tok"}}));
    EXPECT_EQ(r.body, R"({"b":1,"a":2.0,"text":"قطر"})");
}
