#pragma once

#include "database/mssql/auth_requirements_mssql.h"
#include "database/sqlite/auth_requirements_sqlite_store.h"

#include <QCoro/QCoroTask>

#include <string>

// The back-office credentials (base URL, OAuth client id and secret) of the
// chosen store, kept by the API-credentials settings and read by every REST
// call. The store is chosen afresh at every call.
class AuthRequirementsController {
public:
    // The stored rows as a JSON array of {id, network_url, client_id,
    // client_secret} ("[]" when none; the SQL Server store's text as it is,
    // empty when it has no rows or no connection).
    QCoro::Task<std::string> getAuthData();
    // Each write answers whether the chosen store wrote (locally a row added or
    // changed; on SQL Server connected and no error); a failure is false.
    QCoro::Task<bool> insertAuthData(std::string networkUrl, std::string clientId, std::string clientSecret);
    QCoro::Task<bool> updateAuthData(long long id, std::string networkUrl, std::string clientId,
                                     std::string clientSecret);
    QCoro::Task<bool> deleteAuthData(long long id);

private:
    // The store that selectedServer names now.
    CredentialStore& store();

    AuthRequirementsSqliteStore m_sqlite;
    AuthRequirementsMSSQL m_mssql{MSSQLConnection::instance()};
};
