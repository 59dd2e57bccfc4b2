#pragma once

#include "database/credential_store.h"
#include "database/sqlite/auth_requirements_sqlite.h"

// AuthRequirementsSqlite as a credential store: its rows become the JSON text
// the callers read, and its writes' row ids and counts say whether they wrote
// (a failed insert still throws).
class AuthRequirementsSqliteStore : public CredentialStore {
public:
    QCoro::Task<std::string> getAuthData() override;
    QCoro::Task<bool> insertAuthData(std::string networkUrl, std::string clientId,
                                     std::string clientSecret) override;
    QCoro::Task<bool> updateAuthData(long long id, std::string networkUrl, std::string clientId,
                                     std::string clientSecret) override;
    QCoro::Task<bool> deleteAuthData(long long id) override;

private:
    AuthRequirementsSqlite m_store;
};
