#pragma once

#include "database/mssql/mssql_connection.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// The last login (auth_response) in the SQL Server database. Nothing reads
// the password or the token back, so only their Argon2id hashes are bound and
// stored (hashed off the user-interface thread); no console line, statement
// or error text carries them in clear.
class AuthResponseMSSQL {
public:
    explicit AuthResponseMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    // Every row as JSON text (password and token as hashes); "" when there
    // are none, when not connected and on an error.
    QCoro::Task<std::string> getAuthResponse();
    // Status maps; never throw.
    QCoro::Task<Json> insertAuthResponse(std::string username, std::string password, std::string token);
    QCoro::Task<Json> updateAuthResponse(long long id, std::string username, std::string password,
                                         std::string token);

private:
    // id: the row to update; none for an insert.
    QCoro::Task<Json> write(std::string sql, std::optional<long long> id, std::string username,
                            std::string password, std::string token);

    MSSQLConnection& m_connection;
};
