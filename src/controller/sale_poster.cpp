/*
 * Implements SalePoster with a fresh SellService for each step, so what passes from prepare to
 * send travels in the SellRequest alone.
 */
#include "controller/sale_poster.h"

namespace {

class ServiceSalePoster : public SalePoster {
public:
    QCoro::Task<SellRequest> prepare(Json payload, std::optional<long long> onlineId) override {
        SellService service;
        // Awaited here so that the service outlives its own operation.
        co_return co_await service.prepareSell(std::move(payload), onlineId);
    }
    QCoro::Task<SellPost> send(SellRequest request, std::string idempotencyKey,
                               RequestWatch* watch) override {
        SellService service;
        co_return co_await service.sendSell(std::move(request), std::move(idempotencyKey), watch);
    }
};

} // namespace

SalePoster& SalePoster::service() {
    static ServiceSalePoster poster;
    return poster;
}
