#include "database/sqlite/auth_requirements_sqlite_store.h"

QCoro::Task<std::string> AuthRequirementsSqliteStore::getAuthData() {
    const Rows rows = co_await m_store.getAuthData();
    Json list = Json::array();
    for (const auto& row : rows)
        list.push_back(row);
    co_return list.dump();
}

QCoro::Task<void> AuthRequirementsSqliteStore::insertAuthData(std::string networkUrl, std::string clientId,
                                                              std::string clientSecret) {
    co_await m_store.insertAuthData(std::move(networkUrl), std::move(clientId), std::move(clientSecret));
}

QCoro::Task<void> AuthRequirementsSqliteStore::updateAuthData(long long id, std::string networkUrl,
                                                              std::string clientId,
                                                              std::string clientSecret) {
    Json values = {{"network_url", networkUrl}, {"client_id", clientId}, {"client_secret", clientSecret}};
    co_await m_store.updateAuthData(id, std::move(values));
}

QCoro::Task<void> AuthRequirementsSqliteStore::deleteAuthData(long long id) {
    co_await m_store.deleteAuthData(id);
}
