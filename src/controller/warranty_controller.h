#pragma once

#include "controller/download_result.h"
#include "controller/reference_controller.h"
#include "helpers/json.h"
#include "model/warranty_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Warranties (kept under the server's id): read from the store that selectedServer names at each call, and
// copied from the back office record by record (see ReferenceKinds).
class WarrantyController : private ReferenceController<WarrantyModel> {
public:
    WarrantyController();

    QCoro::Task<std::vector<WarrantyModel>> getWarranties(std::optional<long long> id = std::nullopt) {
        return read(id);
    }
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlineWarranties() { return download(); }
    QCoro::Task<Json> addWarranty(WarrantyModel warranty) {
        return ReferenceController::add(std::move(warranty));
    }
};
