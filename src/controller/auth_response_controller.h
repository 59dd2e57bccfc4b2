#pragma once

#include "api/auth_service.h"
#include "database/login_store.h"
#include "database/mssql/auth_response_mssql_store.h"
#include "database/sqlite/auth_response_sqlite_store.h"
#include "helpers/json.h"
#include "model/auth_response.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// A cashier's login against the back office, and the last login kept in the
// chosen store (password and token only as hashes there).
class AuthResponseController {
public:
    // Password grant, then the user's details, then the stored login. The
    // result {"status": "success", "message", "token", "role", "firstName",
    // "userId"}, or none when the login failed. Never throws. Writing the
    // login settings is the login screen's work.
    QCoro::Task<std::optional<Json>> Authentication(std::string username, std::string password);

    // Inserts the login row, or overwrites the stored one: a status map.
    QCoro::Task<Json> saveAuthResponse(std::string username, std::string password, std::string token);

    // The newest stored login that can be read (one that cannot counts as
    // none, so it can never block later logins).
    QCoro::Task<std::optional<AuthResponse>> getAuthResponse();

    // The newest readable login in the SQL Server store's answer (a list of
    // rows or one row); none for the empty text and text that is no JSON.
    static std::optional<AuthResponse> newestLogin(const std::string& sqlServerAnswer);

private:
    // The store that selectedServer names now.
    LoginStore& store();

    AuthResponseSqliteStore m_sqlite;
    AuthResponseMSSQLStore m_mssql{MSSQLConnection::instance()};
    AuthService m_service;
};
