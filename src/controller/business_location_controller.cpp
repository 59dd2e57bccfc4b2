#include "controller/business_location_controller.h"

#include "controller/master_data.h"
#include "database/stores.h"
#include "helpers/log.h"

QCoro::Task<std::vector<BusinessLocation>>
BusinessLocationController::getBusinessLocations(std::optional<long long> id) {
    std::string text;
    if (Stores::useSqlServer()) {
        text = co_await m_mssql.getBusinessLocations(id);
    } else {
        // Through JSON text, as the SQL Server store answers, so both stores'
        // rows reach the reader alike.
        const Rows rows = co_await m_sqlite.getBusinessLocations(id);
        text = Json(rows).dump();
    }
    const Json list = MasterData::parseList(text);
    Log::line("🏢 Business locations: " + list.dump());
    co_return MasterData::fromRows(list, &BusinessLocation::fromJson);
}

QCoro::Task<DownloadResult> BusinessLocationController::getOnlineBusinessLocations() {
    std::function<QCoro::Task<std::vector<BusinessLocation>>()> fetch = [this] {
        return m_service.fetchBusinessLocations();
    };
    std::function<QCoro::Task<Json>(BusinessLocation)> add = [this](BusinessLocation r) {
        return addBusinessLocation(std::move(r));
    };
    return MasterData::download<BusinessLocation>("business locations", std::move(fetch), std::move(add));
}

QCoro::Task<Json> BusinessLocationController::addBusinessLocation(BusinessLocation location) {
    location.id = location.id.value_or(0);
    for (std::optional<std::string>* text :
         {&location.landmark, &location.country, &location.state, &location.city, &location.zipCode,
          &location.receiptPrinterType, &location.mobile, &location.alternateNumber, &location.email,
          &location.website, &location.featuredProducts, &location.customField1, &location.customField2,
          &location.customField3, &location.customField4})
        MasterData::emptyWhenAbsent(*text);
    if (Stores::useSqlServer())
        co_return co_await m_mssql.insertBusinessLocation(std::move(location));
    co_return co_await m_sqlite.insertBusinessLocation(std::move(location));
}
