/*
 * Reads and writes the auth_requirements rows, keeping the client secret sealed in the table and
 * opened in the rows handed out. Writes pass the secret through SecretBox before it reaches a
 * statement, and reads replace the sealed value in each row before returning it. Both directions
 * must stay paired, or callers would receive sealed text.
 */
#include "database/sqlite/auth_requirements_sqlite.h"

#include "helpers/log.h"
#include "helpers/secret_box.h"
#include "model/auth_requirements.h"

#include <string_view>

namespace {
constexpr const char* kTable = "auth_requirements";
constexpr const char* kSecret = "client_secret";
} // namespace

QCoro::Task<Rows> AuthRequirementsSqlite::getAuthData() {
    Database* db = co_await m_dbHelper.database();
    Rows rows = co_await db->query(kTable);
    // A row without the column passes null to openedSecret, and the result overwrites the sealed
    // value in the row.
    for (Json& row : rows)
        row[kSecret] = AuthRequirements::openedSecret(row.value(kSecret, Json()));
    co_return rows;
}

QCoro::Task<long long> AuthRequirementsSqlite::insertAuthData(std::string networkUrl, std::string clientId,
                                                              std::string clientSecret) {
    Database* db = co_await m_dbHelper.database();
    try {
        // The URL and client id are logged, the secret is deliberately absent from the line.
        Log::line("Inserting auth data for URL: " + networkUrl + ", client id: " + clientId);
        Json row = Json::object();
        row["network_url"] = networkUrl;
        row["client_id"] = clientId;
        row[kSecret] = SecretBox::seal(clientSecret);
        const long long id = co_await db->insert(kTable, row);
        Log::line("Insert result: " + std::to_string(id));
        co_return id;
    } catch (const std::exception& e) {
        Log::line(std::string("Error inserting data: ") + e.what());
        throw;
    }
}

QCoro::Task<int> AuthRequirementsSqlite::updateAuthData(long long id, Json values) {
    Json row = Json::object();
    // Works as a partial update: a key missing from values leaves its column untouched, and keys
    // other than these three are ignored.
    for (const char* column : {"network_url", "client_id", kSecret}) {
        const auto it = values.find(column);
        if (it == values.end())
            continue;
        row[column] = std::string_view(column) == kSecret && it->is_string()
                          ? Json(SecretBox::seal(it->get<std::string>()))
                          : *it;
    }
    // With no column to set there is no statement to run, so the answer is 0 rows without asking
    // for the database.
    if (row.empty())
        co_return 0;
    Database* db = co_await m_dbHelper.database();
    const SqlArgs args{id};
    co_return co_await db->update(kTable, row, "id = ?", args);
}

QCoro::Task<int> AuthRequirementsSqlite::deleteAuthData(long long id) {
    Database* db = co_await m_dbHelper.database();
    const SqlArgs args{id};
    co_return co_await db->remove(kTable, "id = ?", args);
}
