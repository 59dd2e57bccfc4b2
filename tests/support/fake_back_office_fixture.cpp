/*
 * Ties a listening fake back office to the app's own settings and database. The rows are written
 * through the app's controller and database helper, each task being run before the call returns.
 */
#include "fake_back_office_fixture.h"

#include "controller/auth_requirements_controller.h"
#include "database/database_helper.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

void BackOfficeTest::SetUp() {
    PosTest::SetUp();
    ASSERT_TRUE(m_fake.listen());
}

void BackOfficeTest::storeCredentials(std::optional<std::string> baseUrl, std::string clientId,
                                      std::string clientSecret) {
    AuthRequirementsController controller;
    // The fake's base URL contains its port, so the fake has to be listening before this default
    // is used.
    runTask(controller.insertAuthData(baseUrl.value_or(m_fake.baseUrl()), clientId, clientSecret));
}

void BackOfficeTest::saveToken(const std::string& token) {
    Settings::instance().setSealed(SettingsKeys::token, token);
}

void BackOfficeTest::signIn() {
    storeCredentials();
    saveToken();
}

bool BackOfficeTest::freeOfSecrets(const LogCapture& log) {
    for (const char* secret :
         {FakeBackOffice::demoToken, FakeBackOffice::demoClientSecret, FakeBackOffice::demoPassword})
        if (log.contains(secret))
            return false;
    return true;
}

void BackOfficeTest::execSql(const std::string& sql) {
    // The statement is a parameter, which the coroutine keeps in its frame; a capture would stay
    // in the lambda object.
    runTask([](std::string statement) -> QCoro::Task<void> {
        Database* db = co_await DatabaseHelper::instance().database();
        co_await db->execute(statement);
    }(sql));
}
