/*
 * Adapts the settings table to the credential store's interface by awaiting the inner store and
 * converting its answers: rows to one JSON text, row ids and change counts to a bool. Exceptions
 * are not caught here and reach the caller.
 */
#include "database/sqlite/auth_requirements_sqlite_store.h"

QCoro::Task<std::string> AuthRequirementsSqliteStore::getAuthData() {
    const Rows rows = co_await m_store.getAuthData();
    // Starting from an explicit array makes an empty table come out as "[]" instead of "null".
    Json list = Json::array();
    for (const auto& row : rows)
        list.push_back(row);
    co_return list.dump();
}

QCoro::Task<bool> AuthRequirementsSqliteStore::insertAuthData(std::string networkUrl, std::string clientId,
                                                              std::string clientSecret) {
    const long long id =
        co_await m_store.insertAuthData(std::move(networkUrl), std::move(clientId), std::move(clientSecret));
    co_return id > 0;
}

QCoro::Task<bool> AuthRequirementsSqliteStore::updateAuthData(long long id, std::string networkUrl,
                                                              std::string clientId,
                                                              std::string clientSecret) {
    // All three keys are present, so this update overwrites all three columns, unlike the partial
    // update the inner store allows.
    Json values = {{"network_url", networkUrl}, {"client_id", clientId}, {"client_secret", clientSecret}};
    co_return co_await m_store.updateAuthData(id, std::move(values)) > 0;
}

QCoro::Task<bool> AuthRequirementsSqliteStore::deleteAuthData(long long id) {
    co_return co_await m_store.deleteAuthData(id) > 0;
}
