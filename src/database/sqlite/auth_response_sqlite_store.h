#pragma once

#include "database/login_store.h"
#include "database/sqlite/auth_response_sqlite.h"

// AuthResponseSqlite as a login store: its row ids and change counts become
// status maps (a failed insert still throws).
class AuthResponseSqliteStore : public LoginStore {
public:
    QCoro::Task<Rows> getAuthResponse() override;
    QCoro::Task<Json> insertAuthResponse(std::string username, std::string password,
                                         std::string token) override;
    QCoro::Task<Json> updateAuthResponse(long long id, std::string username, std::string password,
                                         std::string token) override;

private:
    AuthResponseSqlite m_store;
};
