#include "controller/waiter_controller.h"

#include "controller/master_data.h"
#include "database/stores.h"

namespace {
// Names only: a waiter record also carries contact, bank and identity details.
std::string describe(const WaiterModel& waiter) {
    return "📥 Storing waiter " + std::to_string(waiter.id) + ": " + waiter.firstName;
}
} // namespace

QCoro::Task<std::vector<WaiterModel>> WaiterController::getWaiters(std::optional<long long> waiterId) {
    if (Stores::useSqlServer()) {
        const std::string text = co_await m_mssql.getWaiters(waiterId);
        co_return MasterData::fromText(text, &WaiterModel::fromJson);
    }
    const Rows rows = co_await m_sqlite.getWaiters(waiterId);
    co_return MasterData::fromRows(rows, &WaiterModel::fromJson);
}

QCoro::Task<DownloadResult> WaiterController::getOnlineWaiters() {
    std::function<QCoro::Task<std::vector<WaiterModel>>()> fetch = [this] {
        return m_service.fetchWaiters();
    };
    std::function<QCoro::Task<Json>(WaiterModel)> add = [this](WaiterModel r) {
        return addWaiter(std::move(r));
    };
    return MasterData::download<WaiterModel>("waiters", std::move(fetch), std::move(add),
                                             std::function<std::string(const WaiterModel&)>(&describe));
}

QCoro::Task<Json> WaiterController::addWaiter(WaiterModel waiter) {
    if (Stores::useSqlServer())
        co_return co_await m_mssql.insertWaiter(std::move(waiter));
    const long long rowId = co_await m_sqlite.insertWaiter(std::move(waiter));
    co_return MasterData::statusFromRowId(rowId, "Waiter inserted successfully", "❌ Failed to insert waiter");
}
