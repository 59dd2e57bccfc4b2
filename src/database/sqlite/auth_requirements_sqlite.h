#pragma once

#include "database/database_helper.h"

#include <QCoro/QCoroTask>

#include <string>

// The back-office settings (auth_requirements). The client secret is sealed
// on every write and opened again on read, so callers see it in clear only in
// memory; it never reaches the console or an error text.
class AuthRequirementsSqlite {
public:
    AuthRequirementsSqlite() : m_dbHelper(DatabaseHelper::instance()) {}

    // Every row, in the table's own order, client_secret in clear (the empty
    // text when it cannot be opened with this installation's key).
    QCoro::Task<Rows> getAuthData();
    // New row id; throws on failure.
    QCoro::Task<long long> insertAuthData(std::string networkUrl, std::string clientId,
                                          std::string clientSecret);
    // Writes the given network_url, client_id and client_secret of the row;
    // the number of rows changed.
    QCoro::Task<int> updateAuthData(long long id, Json values);
    QCoro::Task<int> deleteAuthData(long long id);

private:
    DatabaseHelper& m_dbHelper;
};
