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
    // Writes answer whether the store wrote: locally a row added, or for
    // update and delete a row changed (a local failure throws); on SQL Server
    // connected and no error.
    virtual QCoro::Task<bool> insertAuthData(std::string networkUrl, std::string clientId,
                                             std::string clientSecret) = 0;
    virtual QCoro::Task<bool> updateAuthData(long long id, std::string networkUrl, std::string clientId,
                                             std::string clientSecret) = 0;
    virtual QCoro::Task<bool> deleteAuthData(long long id) = 0;
};
