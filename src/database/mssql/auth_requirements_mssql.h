#pragma once

#include "database/credential_store.h"
#include "database/mssql/mssql_connection.h"
#include "database/mssql/mssql_statements.h"

#include <QCoro/QCoroTask>

#include <string>

// The back-office settings (auth_requirements) in the SQL Server database.
// The client secret is sealed before it is bound, so neither a statement, the
// stored row nor a driver's error text ever holds it in clear; the read opens
// it again in memory. The credential writes answer whether they ran.
class AuthRequirementsMSSQL : public CredentialStore {
public:
    explicit AuthRequirementsMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    // Every row as JSON text, client_secret in clear (the empty text when it
    // cannot be opened with this installation's key); "" when there are none,
    // when not connected and on an error.
    QCoro::Task<std::string> getAuthData() override;
    QCoro::Task<bool> insertAuthData(std::string networkUrl, std::string clientId,
                                     std::string clientSecret) override;
    QCoro::Task<bool> updateAuthData(long long id, std::string networkUrl, std::string clientId,
                                     std::string clientSecret) override;
    QCoro::Task<bool> deleteAuthData(long long id) override;

    // The credential and login stores answer "not connected" without a
    // marker and read with the same console lines.
    static constexpr const char* notConnectedText = "Not connected to the database.";
    static MssqlStatements::ReadTexts readTexts();

private:
    // Runs a write; true when connected and the statement went through.
    QCoro::Task<bool> write(MssqlStatement statement, std::string doneLine, std::string errorPrefix);

    MSSQLConnection& m_connection;
};
