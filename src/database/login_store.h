#pragma once

#include "database/sqlite_connection.h" // Rows
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <string>

// The last login (auth_response) as the login controller uses it:
// AuthResponseSqliteStore over AuthResponseSqlite, AuthResponseMSSQLStore
// over AuthResponseMSSQL. Password and token are stored only as hashes.
class LoginStore {
public:
    virtual ~LoginStore() = default;

    // Every stored row (a row may lack an id; the reader decides what counts).
    virtual QCoro::Task<Rows> getAuthResponse() = 0;
    // Status maps.
    virtual QCoro::Task<Json> insertAuthResponse(std::string username, std::string password,
                                                 std::string token) = 0;
    virtual QCoro::Task<Json> updateAuthResponse(long long id, std::string username, std::string password,
                                                 std::string token) = 0;
};
