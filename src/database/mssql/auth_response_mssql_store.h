#pragma once

#include "database/login_store.h"
#include "database/mssql/auth_response_mssql.h"

// AuthResponseMSSQL as a login store: its JSON text (a list of rows or one
// row) becomes rows; the writes are its own.
class AuthResponseMSSQLStore : public LoginStore {
public:
    explicit AuthResponseMSSQLStore(MSSQLConnection& connection) : m_store(connection) {}

    QCoro::Task<Rows> getAuthResponse() override;
    QCoro::Task<Json> insertAuthResponse(std::string username, std::string password,
                                         std::string token) override;
    QCoro::Task<Json> updateAuthResponse(long long id, std::string username, std::string password,
                                         std::string token) override;

    // The rows of an answer: one row for an object, the elements of a list,
    // none for the empty text, text that is no JSON and any other value.
    static Rows rowsOf(const std::string& answer);

private:
    AuthResponseMSSQL m_store;
};
