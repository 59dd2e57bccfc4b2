#include "controller/sale_poster.h"

namespace {

class ServiceSalePoster : public SalePoster {
public:
    QCoro::Task<SellPost> post(Json payload, std::optional<long long> onlineId, std::string idempotencyKey,
                               RequestWatch* watch) override {
        SellService service;
        co_return co_await service.postSell(std::move(payload), onlineId, std::move(idempotencyKey), watch);
    }
};

} // namespace

SalePoster& SalePoster::service() {
    static ServiceSalePoster poster;
    return poster;
}
