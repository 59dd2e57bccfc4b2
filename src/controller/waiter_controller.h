#pragma once

#include "controller/download_result.h"
#include "controller/reference_controller.h"
#include "helpers/json.h"
#include "model/waiter_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Service staff: read from the store that selectedServer names at each call, and
// copied from the back office record by record (see ReferenceKinds).
class WaiterController : private ReferenceController<WaiterModel> {
public:
    WaiterController();

    QCoro::Task<std::vector<WaiterModel>> getWaiters(std::optional<long long> waiterId = std::nullopt) {
        return read(waiterId);
    }
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlineWaiters() { return download(); }
    QCoro::Task<Json> addWaiter(WaiterModel waiter) { return ReferenceController::add(std::move(waiter)); }
};
