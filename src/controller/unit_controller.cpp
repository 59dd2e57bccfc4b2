#include "controller/unit_controller.h"

#include "controller/master_data.h"
#include "database/stores.h"

QCoro::Task<std::vector<UnitModel>> UnitController::getUnits(std::optional<long long> unitId) {
    if (Stores::useSqlServer()) {
        const std::string text = co_await m_mssql.getUnits(unitId);
        co_return MasterData::fromText(text, &UnitModel::fromJson);
    }
    const Rows rows = co_await m_sqlite.getUnits(unitId);
    co_return MasterData::fromRows(rows, &UnitModel::fromJson);
}

QCoro::Task<DownloadResult> UnitController::getOnlineUnits() {
    std::function<QCoro::Task<std::vector<UnitModel>>()> fetch = [this] { return m_service.fetchUnits(); };
    std::function<QCoro::Task<Json>(UnitModel)> add = [this](UnitModel r) { return addUnit(std::move(r)); };
    return MasterData::download<UnitModel>("units", std::move(fetch), std::move(add));
}

QCoro::Task<Json> UnitController::addUnit(UnitModel unit) {
    if (Stores::useSqlServer())
        co_return co_await m_mssql.insertUnit(std::move(unit));
    const long long rowId = co_await m_sqlite.insertUnit(std::move(unit));
    co_return MasterData::statusFromRowId(rowId, "Unit inserted successfully", "❌ Failed to insert unit");
}
