#pragma once

#include "api/sell_service.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

class RequestWatch;

// Sends a sale to the back office: a create without an online id, a replace
// with one, each carrying the sale's idempotency key. In two steps, so that
// the sale is claimed between them: prepare reads and encodes all the
// request needs (the credentials, the token, the body), and send only adds
// the key and connects. The watch is told when the request's first bytes are
// written; stopped before, it never leaves (SellPost::Delivery::notSent).
class SalePoster {
public:
    virtual ~SalePoster() = default;
    // Never throws: a request that cannot be made is not ready() and says
    // why.
    virtual QCoro::Task<SellRequest> prepare(Json payload, std::optional<long long> onlineId) = 0;
    // Never throws; a request that is not ready is not sent.
    virtual QCoro::Task<SellPost> send(SellRequest request, std::string idempotencyKey,
                                       RequestWatch* watch) = 0;

    // Through SellService; one for the process (it holds nothing).
    static SalePoster& service();
};
