#pragma once

#include "controller/download_result.h"
#include "controller/reference_controller.h"
#include "helpers/json.h"
#include "model/location_price_group_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Prices of the types of service per business location: read from the store that selectedServer names at each
// call, and copied from the back office record by record (see ReferenceKinds).
class LocationPriceGroupController : private ReferenceController<LocationPriceGroup> {
public:
    LocationPriceGroupController();

    QCoro::Task<std::vector<LocationPriceGroup>> getLocationPriceGroups() { return read(); }
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlineLocationPriceGroups() { return download(); }
    QCoro::Task<Json> addLocationPriceGroup(LocationPriceGroup group) {
        return ReferenceController::add(std::move(group));
    }
};
