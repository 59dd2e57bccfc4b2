#include "controller/location_price_group_controller.h"

#include "controller/master_data.h"
#include "database/stores.h"

QCoro::Task<std::vector<LocationPriceGroup>> LocationPriceGroupController::getLocationPriceGroups() {
    if (Stores::useSqlServer()) {
        const std::string text = co_await m_mssql.getLocationPriceGroups();
        co_return MasterData::fromText(text, &LocationPriceGroup::fromJson);
    }
    const Rows rows = co_await m_sqlite.getLocationPriceGroups();
    co_return MasterData::fromRows(rows, &LocationPriceGroup::fromJson);
}

QCoro::Task<DownloadResult> LocationPriceGroupController::getOnlineLocationPriceGroups() {
    std::function<QCoro::Task<std::vector<LocationPriceGroup>>()> fetch = [this] {
        return m_service.fetchLocationPriceGroups();
    };
    std::function<QCoro::Task<Json>(LocationPriceGroup)> add = [this](LocationPriceGroup r) {
        return addLocationPriceGroup(std::move(r));
    };
    return MasterData::download<LocationPriceGroup>("location price groups", std::move(fetch),
                                                    std::move(add));
}

QCoro::Task<Json> LocationPriceGroupController::addLocationPriceGroup(LocationPriceGroup group) {
    if (Stores::useSqlServer())
        co_return co_await m_mssql.insertLocationPriceGroup(std::move(group));
    const long long rowId = co_await m_sqlite.insertLocationPriceGroup(std::move(group));
    co_return MasterData::statusFromRowId(rowId, "Location price group inserted successfully",
                                          "❌ Failed to insert location price group");
}
