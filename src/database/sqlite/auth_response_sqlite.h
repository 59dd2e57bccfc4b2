#pragma once

#include "database/database_helper.h"

#include <QCoro/QCoroTask>

// The last login (auth_response). Nothing reads the password or the token
// back, so they are stored only as Argon2id hashes, computed on the database
// worker to keep the event loop free.
class AuthResponseSqlite {
public:
    AuthResponseSqlite() : m_dbHelper(DatabaseHelper::instance()) {}

    // Every row, in the table's own order (password and token as hashes).
    QCoro::Task<Rows> getAuthResponse();
    // row: {"username", "password", "token"}; new row id; throws on failure.
    QCoro::Task<long long> insertAuthResponse(Json row);
    // The number of rows changed.
    QCoro::Task<int> updateAuthResponse(long long id, Json row);

private:
    DatabaseHelper& m_dbHelper;
};
