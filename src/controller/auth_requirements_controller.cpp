#include "controller/auth_requirements_controller.h"

#include "database/stores.h"

CredentialStore& AuthRequirementsController::store() {
    return Stores::chosen<CredentialStore>(m_sqlite, m_mssql);
}

QCoro::Task<std::string> AuthRequirementsController::getAuthData() {
    co_return co_await store().getAuthData();
}

QCoro::Task<void> AuthRequirementsController::insertAuthData(std::string networkUrl, std::string clientId,
                                                             std::string clientSecret) {
    co_await store().insertAuthData(std::move(networkUrl), std::move(clientId), std::move(clientSecret));
}

QCoro::Task<void> AuthRequirementsController::updateAuthData(long long id, std::string networkUrl,
                                                             std::string clientId, std::string clientSecret) {
    co_await store().updateAuthData(id, std::move(networkUrl), std::move(clientId), std::move(clientSecret));
}

QCoro::Task<void> AuthRequirementsController::deleteAuthData(long long id) {
    co_await store().deleteAuthData(id);
}
