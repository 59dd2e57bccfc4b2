#pragma once

#include "controller/download_result.h"
#include "controller/reference_controller.h"
#include "helpers/json.h"
#include "model/payment_method_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Payment methods of the business locations: read from the store that selectedServer names at each call, and
// copied from the back office record by record (see ReferenceKinds).
class PaymentMethodController : private ReferenceController<PaymentMethod> {
public:
    PaymentMethodController();

    QCoro::Task<std::vector<PaymentMethod>>
    getPaymentMethods(std::optional<long long> businessLocationId = std::nullopt) {
        return read(businessLocationId);
    }
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlinePaymentMethods() { return download(); }
    QCoro::Task<Json> addPaymentMethod(PaymentMethod method) {
        return ReferenceController::add(std::move(method));
    }
};
