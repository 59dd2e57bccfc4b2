#include "controller/warranty_controller.h"

#include "controller/master_data.h"
#include "controller/store_choice.h"

QCoro::Task<std::vector<WarrantyModel>> WarrantyController::getWarranties(std::optional<long long> id) {
    if (StoreChoice::useSqlServer())
        co_return std::vector<WarrantyModel>(); // seam: as a store without a connection
    const Rows rows = co_await m_sqlite.getWarranties(id);
    co_return MasterData::fromRows(rows, &WarrantyModel::fromJson);
}

QCoro::Task<DownloadResult> WarrantyController::getOnlineWarranties() {
    std::function<QCoro::Task<std::vector<WarrantyModel>>()> fetch = [this] {
        return m_service.fetchWarranties();
    };
    std::function<QCoro::Task<Json>(WarrantyModel)> add = [this](WarrantyModel r) {
        return addWarranty(std::move(r));
    };
    return MasterData::download<WarrantyModel>("warranties", std::move(fetch), std::move(add));
}

QCoro::Task<Json> WarrantyController::addWarranty(WarrantyModel warranty) {
    if (StoreChoice::useSqlServer())
        StoreChoice::sqlServerStoreMissing("WarrantyMSSQL");
    const long long rowId = co_await m_sqlite.insertWarranty(std::move(warranty));
    co_return MasterData::statusFromRowId(rowId, "Warranty inserted successfully",
                                          "❌ Failed to insert warranty");
}
