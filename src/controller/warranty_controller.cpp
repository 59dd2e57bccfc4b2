#include "controller/warranty_controller.h"

#include "controller/master_data.h"
#include "database/stores.h"

QCoro::Task<std::vector<WarrantyModel>> WarrantyController::getWarranties(std::optional<long long> id) {
    if (Stores::useSqlServer()) {
        const std::string text = co_await m_mssql.getWarranties(id);
        co_return MasterData::fromText(text, &WarrantyModel::fromJson, "❌ Error parsing warranty JSON: ");
    }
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
    if (Stores::useSqlServer())
        co_return co_await m_mssql.insertWarranty(std::move(warranty));
    const long long rowId = co_await m_sqlite.insertWarranty(std::move(warranty));
    co_return MasterData::statusFromRowId(rowId, "Warranty inserted successfully",
                                          "❌ Failed to insert warranty");
}
