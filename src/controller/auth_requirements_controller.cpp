/*
 * Passes credential reads and writes to one of two member stores, SQLite or SQL Server. store()
 * chooses anew inside each call, so a changed choice takes effect at the next one. Exceptions from
 * a write become a logged false, while those from the read reach the caller.
 */
#include "controller/auth_requirements_controller.h"

#include "database/stores.h"
#include "helpers/log.h"

CredentialStore& AuthRequirementsController::store() {
    // Both stores are members, so the reference is valid as long as the controller lives.
    return Stores::chosen<CredentialStore>(m_sqlite, m_mssql);
}

QCoro::Task<std::string> AuthRequirementsController::getAuthData() {
    co_return co_await store().getAuthData();
}

// A local write that throws did not write: the caller gets false, and the
// console the store's error (never a secret: the secret is bound sealed).
QCoro::Task<bool> AuthRequirementsController::insertAuthData(std::string networkUrl, std::string clientId,
                                                             std::string clientSecret) {
    try {
        // Awaiting inside the try matters: the task's exception surfaces at the co_await, where
        // the handler below can catch it.
        co_return co_await store().insertAuthData(std::move(networkUrl), std::move(clientId),
                                                  std::move(clientSecret));
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Credentials not saved: ") + e.what());
        co_return false;
    }
}

QCoro::Task<bool> AuthRequirementsController::updateAuthData(long long id, std::string networkUrl,
                                                             std::string clientId, std::string clientSecret) {
    try {
        co_return co_await store().updateAuthData(id, std::move(networkUrl), std::move(clientId),
                                                  std::move(clientSecret));
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Credentials not updated: ") + e.what());
        co_return false;
    }
}

QCoro::Task<bool> AuthRequirementsController::deleteAuthData(long long id) {
    try {
        // A false from the store itself passes through without a log line here.
        co_return co_await store().deleteAuthData(id);
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Credentials not deleted: ") + e.what());
        co_return false;
    }
}
