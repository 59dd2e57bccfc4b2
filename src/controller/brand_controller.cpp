#include "controller/brand_controller.h"

#include "controller/master_data.h"
#include "database/stores.h"

QCoro::Task<std::vector<BrandModel>> BrandController::getBrands() {
    if (Stores::useSqlServer()) {
        const std::string text = co_await m_mssql.getBrands();
        co_return MasterData::fromText(text, &BrandModel::fromJson);
    }
    const Rows rows = co_await m_sqlite.getBrands();
    co_return MasterData::fromRows(rows, &BrandModel::fromJson);
}

QCoro::Task<DownloadResult> BrandController::getOnlineBrands() {
    std::function<QCoro::Task<std::vector<BrandModel>>()> fetch = [this] { return m_service.fetchBrands(); };
    std::function<QCoro::Task<Json>(BrandModel)> add = [this](BrandModel r) {
        return addBrand(std::move(r));
    };
    return MasterData::download<BrandModel>("brands", std::move(fetch), std::move(add));
}

QCoro::Task<Json> BrandController::addBrand(BrandModel brand) {
    MasterData::emptyWhenAbsent(brand.description);
    if (Stores::useSqlServer())
        co_return co_await m_mssql.insertBrand(std::move(brand));
    const long long rowId = co_await m_sqlite.insertBrand(std::move(brand));
    co_return MasterData::statusFromRowId(rowId, "Brand inserted successfully", "❌ Failed to insert brand");
}
