#include "controller/type_of_service_controller.h"

#include "controller/master_data.h"
#include "database/stores.h"

QCoro::Task<std::vector<TypeOfService>>
TypeOfServiceController::getTypesOfService(std::optional<long long> id) {
    if (Stores::useSqlServer()) {
        const std::string text = co_await m_mssql.getTypesOfService(id);
        co_return MasterData::fromText(text, &TypeOfService::fromJson);
    }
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
    service.id = service.id.value_or(0);
    MasterData::emptyWhenAbsent(service.description);
    if (Stores::useSqlServer())
        co_return co_await m_mssql.insertTypeOfService(std::move(service));
    const long long rowId = co_await m_sqlite.insertTypeOfService(std::move(service));
    co_return MasterData::statusFromRowId(rowId, "Type of service inserted successfully",
                                          "❌ Failed to insert type of service");
}
