#pragma once

#include "api/sell_service.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

class RequestWatch;

// Sends a sale to the back office: a create without an online id, a replace
// with one, each carrying the sale's idempotency key. The watch is told when
// the request's first bytes are written; stopped before, it never leaves
// (SellPost::Delivery::notSent).
class SalePoster {
public:
    virtual ~SalePoster() = default;
    virtual QCoro::Task<SellPost> post(Json payload, std::optional<long long> onlineId,
                                       std::string idempotencyKey, RequestWatch* watch) = 0;

    // Through SellService; one for the process (it holds nothing).
    static SalePoster& service();
};
