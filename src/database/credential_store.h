#pragma once

#include <QCoro/QCoroTask>

#include <string>

// The back-office credentials (auth_requirements) as the credentials
// controller uses them: AuthRequirementsMSSQL answers in this shape itself,
// AuthRequirementsSqliteStore adapts AuthRequirementsSqlite. The client secret is
// in clear only in memory.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // The rows as JSON text: a list of {id, network_url, client_id,
    // client_secret}. The local store answers "[]" when it has none; the SQL
    // Server store "" when it has none or no connection.
    virtual QCoro::Task<std::string> getAuthData() = 0;
    // Writes whose outcome only the console shows (a local failure throws).
    virtual QCoro::Task<void> insertAuthData(std::string networkUrl, std::string clientId,
                                             std::string clientSecret) = 0;
    virtual QCoro::Task<void> updateAuthData(long long id, std::string networkUrl, std::string clientId,
                                             std::string clientSecret) = 0;
    virtual QCoro::Task<void> deleteAuthData(long long id) = 0;
};
