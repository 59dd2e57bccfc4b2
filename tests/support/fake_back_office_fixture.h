#pragma once

#include "fake_back_office.h"
#include "pos_test.h"

#include <string>

// A test with the fake back office running and, on request, the credentials
// row and the saved token that the REST clients read.
class BackOfficeTest : public PosTest {
protected:
    void SetUp() override;

    // Stores one auth_requirements row in the local store (base URL: the
    // fake's, unless given).
    void storeCredentials(std::optional<std::string> baseUrl = std::nullopt,
                          std::string clientId = FakeBackOffice::demoClientId,
                          std::string clientSecret = FakeBackOffice::demoClientSecret);
    void saveToken(const std::string& token = FakeBackOffice::demoToken);
    // Both of the above with the demo values.
    void signIn();
    // Runs one statement on the local database (to set up odd rows).
    static void execSql(const std::string& sql);

    // True when no console line captured so far holds any of the secrets the
    // tests use (token, client secret, demo password).
    static bool freeOfSecrets(const LogCapture& log);

    // The text of what the task throws ("(nothing thrown)" when it returns).
    template <typename T> static std::string errorOf(QCoro::Task<T>&& task) {
        try {
            runTask(std::move(task));
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(nothing thrown)";
    }

    FakeBackOffice m_fake;
};
