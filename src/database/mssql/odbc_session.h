#pragma once

#include "database/mssql/mssql_session.h"

#include <memory>
#include <string>

// A session over unixODBC (with the FreeTDS driver in production). Text goes
// both ways as UTF-16, so Arabic and other non-Latin text survives whatever
// the server's code page is.
class OdbcSession : public MSSQLSession {
public:
    // Connects with a full ODBC connection string. Throws MSSQLError.
    static std::unique_ptr<OdbcSession> open(const std::string& connectionString, int loginTimeoutSeconds);
    ~OdbcSession() override;

    Rows query(const std::string& sql, const SqlArgs& args = {}) override;
    long long execute(const std::string& sql, const SqlArgs& args = {}) override;
    void begin() override;
    void commit() override;
    void rollback() override;

private:
    OdbcSession() = default;
    void endTransaction(bool commit);

    void* m_env = nullptr; // SQLHENV
    void* m_dbc = nullptr; // SQLHDBC
    bool m_inTransaction = false;
};
