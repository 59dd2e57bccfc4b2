#include "controller/type_of_service_controller.h"

#include "controller/master_data.h"
#include "controller/store_choice.h"

QCoro::Task<std::vector<TypeOfService>>
TypeOfServiceController::getTypesOfService(std::optional<long long> id) {
    if (StoreChoice::useSqlServer())
        co_return std::vector<TypeOfService>(); // seam: as a store without a connection
    const Rows rows = co_await m_sqlite.getTypesOfService(id);
    co_return MasterData::fromRows(rows, &TypeOfService::fromJson);
}

QCoro::Task<DownloadResult> TypeOfServiceController::getOnlineTypesOfService() {
    std::function<QCoro::Task<std::vector<TypeOfService>>()> fetch = [this] {
        return m_service.fetchTypesOfService();
    };
    std::function<QCoro::Task<Json>(TypeOfService)> add = [this](TypeOfService r) {
        return addTypeOfService(std::move(r));
    };
    return MasterData::download<TypeOfService>("types of service", std::move(fetch), std::move(add));
}

QCoro::Task<Json> TypeOfServiceController::addTypeOfService(TypeOfService service) {
    if (StoreChoice::useSqlServer())
        StoreChoice::sqlServerStoreMissing("TypeOfServiceMSSQL");
    service.id = service.id.value_or(0);
    MasterData::emptyWhenAbsent(service.description);
    const long long rowId = co_await m_sqlite.insertTypeOfService(std::move(service));
    co_return MasterData::statusFromRowId(rowId, "Type of service inserted successfully",
                                          "❌ Failed to insert type of service");
}
