/*
 * Builds the row for a login from its three texts, passes it to the inner store and translates the
 * numeric answer into a success or error status map. An exception from the inner store passes
 * through without becoming a status.
 */
#include "database/sqlite/auth_response_sqlite_store.h"

#include "database/store_status.h"

QCoro::Task<Rows> AuthResponseSqliteStore::getAuthResponse() {
    return m_store.getAuthResponse();
}

QCoro::Task<Json> AuthResponseSqliteStore::insertAuthResponse(std::string username, std::string password,
                                                              std::string token) {
    Json row = {{"username", username}, {"password", password}, {"token", token}};
    const long long id = co_await m_store.insertAuthResponse(std::move(row));
    // Reached only when the insert did not throw, so the error status here covers a returned id
    // below 1.
    co_return id >= 1 ? StoreStatus::of("success", "Data inserted successfully")
                      : StoreStatus::of("error", "Failed to insert data");
}

QCoro::Task<Json> AuthResponseSqliteStore::updateAuthResponse(long long id, std::string username,
                                                              std::string password, std::string token) {
    Json row = {{"username", username}, {"password", password}, {"token", token}};
    const int changed = co_await m_store.updateAuthResponse(id, std::move(row));
    // An id that matches no row changes 0 rows and is reported as an error.
    co_return changed >= 1 ? StoreStatus::of("success", "Data updated successfully")
                           : StoreStatus::of("error", "Failed to update data");
}
