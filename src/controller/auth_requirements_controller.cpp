#include "controller/auth_requirements_controller.h"

#include "database/stores.h"

QCoro::Task<std::string> AuthRequirementsController::getAuthData() {
    if (Stores::useSqlServer())
        co_return co_await m_mssql.getAuthData();
    const Rows rows = co_await m_sqlite.getAuthData();
    Json list = Json::array();
    for (const auto& row : rows)
        list.push_back(row);
    co_return list.dump();
}

QCoro::Task<void> AuthRequirementsController::insertAuthData(std::string networkUrl, std::string clientId,
                                                             std::string clientSecret) {
    if (Stores::useSqlServer())
        co_await m_mssql.insertAuthData(std::move(networkUrl), std::move(clientId), std::move(clientSecret));
    else
        co_await m_sqlite.insertAuthData(std::move(networkUrl), std::move(clientId), std::move(clientSecret));
}

QCoro::Task<void> AuthRequirementsController::updateAuthData(long long id, std::string networkUrl,
                                                             std::string clientId, std::string clientSecret) {
    if (Stores::useSqlServer()) {
        co_await m_mssql.updateAuthData(id, std::move(networkUrl), std::move(clientId),
                                        std::move(clientSecret));
        co_return;
    }
    Json values = {{"network_url", networkUrl}, {"client_id", clientId}, {"client_secret", clientSecret}};
    co_await m_sqlite.updateAuthData(id, std::move(values));
}

QCoro::Task<void> AuthRequirementsController::deleteAuthData(long long id) {
    if (Stores::useSqlServer())
        co_await m_mssql.deleteAuthData(id);
    else
        co_await m_sqlite.deleteAuthData(id);
}
