#pragma once

#include "controller/download_result.h"
#include "controller/reference_controller.h"
#include "helpers/json.h"
#include "model/business_location_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Business locations: read from the store that selectedServer names at each call, and
// copied from the back office record by record (see ReferenceKinds).
class BusinessLocationController : private ReferenceController<BusinessLocation> {
public:
    BusinessLocationController();

    QCoro::Task<std::vector<BusinessLocation>>
    getBusinessLocations(std::optional<long long> id = std::nullopt) {
        return read(id);
    }
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlineBusinessLocations() { return download(); }
    QCoro::Task<Json> addBusinessLocation(BusinessLocation location) {
        return ReferenceController::add(std::move(location));
    }
};
