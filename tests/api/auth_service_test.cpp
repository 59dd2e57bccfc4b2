#include "api/auth_service.h"
#include "fake_back_office_fixture.h"

class AuthServiceTest : public BackOfficeTest {
protected:
    AuthService m_service;
};

TEST_F(AuthServiceTest, TokenAndUserRequestsAsSent) {
    storeCredentials();
    const std::string password = "p+a&s=s%w é";
    m_fake.data()["users"].push_back(
        {{"id", 9},
         {"username", "mona@shop"},
         {"password", password},
         {"token", "tok-9"},
         {"first_name", "Mona"},
         {"roles", Json::array({{{"name", "Cashier#1"}}, {{"name", "Other"}}})}});
    const Json reply = runTask(m_service.authenticate("mona@shop", password));
    EXPECT_EQ(reply["access_token"], "tok-9");
    EXPECT_EQ(reply["role"], "Cashier#1") << "the first role";
    EXPECT_EQ(reply["first_name"], "Mona");
    EXPECT_EQ(reply["user_id"], 9);

    ASSERT_EQ(m_fake.requests().size(), 2u);
    const RecordedRequest& grant = m_fake.requests()[0];
    EXPECT_EQ(grant.method, "POST");
    EXPECT_EQ(grant.target, "/oauth/token");
    EXPECT_EQ(grant.appHeaders(), (FakeHeaders{{"content-type", "application/x-www-form-urlencoded"},
                                               {"accept", "application/json"}}));
    EXPECT_EQ(grant.body, "username=mona%40shop&password=p%2Ba%26s%3Ds%25w%20%C3%A9&client_id=3"
                          "&client_secret=demo-client-secret&grant_type=password");
    const RecordedRequest& user = m_fake.requests()[1];
    EXPECT_EQ(user.method, "GET");
    EXPECT_EQ(user.target, "/public/connector/api/user/loggedin");
    EXPECT_EQ(user.appHeaders(),
              (FakeHeaders{{"authorization", "Bearer tok-9"}, {"accept", "application/json"}}));
}

TEST_F(AuthServiceTest, UserDetailsFailingIsNotALoginFailure) {
    storeCredentials();
    LogCapture log;
    const std::string path = "/public/connector/api/user/loggedin";
    m_fake.script("GET", path, FakeReply::json(500, {{"message", "boom"}}));
    Json reply = runTask(m_service.authenticate(FakeBackOffice::demoUsername, FakeBackOffice::demoPassword));
    EXPECT_EQ(reply["access_token"], FakeBackOffice::demoToken);
    EXPECT_FALSE(reply.contains("role"));
    EXPECT_TRUE(log.contains("Failed to fetch user info: 500"));

    m_fake.script("GET", path, FakeReply::text(200, "<html>"));
    EXPECT_EQ(runTask(m_service.fetchLoggedInUser("t", m_fake.baseUrl())), std::nullopt);
    EXPECT_TRUE(log.contains("Error fetching user info: Exception: [json.exception.parse_error"));

    m_fake.script("GET", path, FakeReply::json(200, {{"data", {{"id", 4}, {"roles", Json::array()}}}}));
    reply = runTask(m_service.authenticate(FakeBackOffice::demoUsername, FakeBackOffice::demoPassword));
    EXPECT_EQ(reply["role"], nullptr) << "no roles";
    EXPECT_EQ(reply["first_name"], nullptr);
    EXPECT_EQ(reply["user_id"], 4);

    m_fake.script("GET", path, FakeReply::json(200, {{"user", 1}}));
    EXPECT_EQ(errorOf(m_service.authenticate(FakeBackOffice::demoUsername, FakeBackOffice::demoPassword))
                  .rfind("Error during authentication: Exception: ", 0),
              0u)
        << "a user answer without data";
    EXPECT_TRUE(freeOfSecrets(log));
}

TEST_F(AuthServiceTest, FailuresAndTheirTexts) {
    EXPECT_EQ(errorOf(m_service.authenticate("a", "b")), "Failed to fetch authentication data");
    EXPECT_TRUE(m_fake.requests().empty());
    storeCredentials();
    EXPECT_EQ(errorOf(m_service.authenticate(FakeBackOffice::demoUsername, "wrong")),
              "Error during authentication: Exception: Failed to authenticate: 401");
    m_fake.script("POST", "/oauth/token", FakeReply::json(200, {{"token_type", "Bearer"}}));
    EXPECT_EQ(errorOf(m_service.authenticate("a", "b")).rfind("Error during authentication: Exception: ", 0),
              0u)
        << "no access_token";
}

TEST(PlainHttpTest, WarnsOnlyForAnotherComputerInClear) {
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:8000", false}, {"http://localhost", false},
        {"http://[::1]:80", false},       {"https://shop.example", false},
        {"http://192.168.1.5", true},     {"http://shop.example/api", true},
        {"HTTP://10.0.0.2", true},        {"", false},
    };
    for (const auto& [url, warn] : cases)
        EXPECT_EQ(AuthService::isPlainHttpToAnotherHost(url), warn) << url;
}

TEST_F(AuthServiceTest, DeeplyNestedAnswersFailLikeMalformedOnes) {
    storeCredentials();
    LogCapture log;
    m_fake.script("POST", "/oauth/token", FakeReply::nested(200, 100000));
    EXPECT_EQ(errorOf(m_service.authenticate(FakeBackOffice::demoUsername, FakeBackOffice::demoPassword))
                  .rfind("Error during authentication: Exception: [json.exception.parse_error.101]", 0),
              0u);
    m_fake.clearScripts();
    m_fake.script("GET", "/public/connector/api/user/loggedin", FakeReply::nested(200, 100000));
    EXPECT_EQ(runTask(m_service.fetchLoggedInUser("t", m_fake.baseUrl())), std::nullopt);
    EXPECT_TRUE(log.contains("Error fetching user info: Exception: [json.exception.parse_error.101]"))
        << log.all();
}
