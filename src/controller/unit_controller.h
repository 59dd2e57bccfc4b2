#pragma once

#include "controller/download_result.h"
#include "controller/reference_controller.h"
#include "helpers/json.h"
#include "model/unit_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Units (a unit id also gives the units based on it): read from the store that selectedServer names at each
// call, and copied from the back office record by record (see ReferenceKinds).
class UnitController : private ReferenceController<UnitModel> {
public:
    UnitController();

    QCoro::Task<std::vector<UnitModel>> getUnits(std::optional<long long> unitId = std::nullopt) {
        return read(unitId);
    }
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlineUnits() { return download(); }
    QCoro::Task<Json> addUnit(UnitModel unit) { return ReferenceController::add(std::move(unit)); }
};
