#pragma once

#include "controller/download_result.h"
#include "controller/reference_controller.h"
#include "helpers/json.h"
#include "model/type_of_service_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Types of service: read from the store that selectedServer names at each call, and
// copied from the back office record by record (see ReferenceKinds).
class TypeOfServiceController : private ReferenceController<TypeOfService> {
public:
    TypeOfServiceController();

    QCoro::Task<std::vector<TypeOfService>> getTypesOfService(std::optional<long long> id = std::nullopt) {
        return read(id);
    }
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlineTypesOfService() { return download(); }
    QCoro::Task<Json> addTypeOfService(TypeOfService service) {
        return ReferenceController::add(std::move(service));
    }
};
