/*
 * Answers an order card's questions by passing each one to a controller made for that call. The
 * controller is a local of the coroutine, so it stays alive until the awaited answer is there, and
 * nothing is kept between calls.
 */
#include "state/kitchen_display/order_card_calls.h"

#include "controller/product_controller.h"
#include "controller/sell_controller.h"
#include "controller/table_controller.h"
#include "controller/type_of_service_controller.h"

namespace {

// Leaves catalogueOf() to the base class, whose default reads id by id through getProducts() and
// getVariations().
class ControllerCalls : public OrderCardCalls {
public:
    QCoro::Task<std::vector<ProductModel>> getProducts(long long productId) override {
        ProductController controller;
        co_return co_await controller.getProducts(std::nullopt, productId);
    }
    QCoro::Task<std::vector<VariationModel>> getVariations(long long productId) override {
        ProductController controller;
        co_return co_await controller.getVariations(productId);
    }
    QCoro::Task<std::vector<TableModel>> getTables() override {
        TableController controller;
        co_return co_await controller.getTables();
    }
    QCoro::Task<std::vector<TypeOfService>> getTypesOfService() override {
        TypeOfServiceController controller;
        co_return co_await controller.getTypesOfService();
    }
    QCoro::Task<bool> updatePreparingStatus(long long sellLineId, std::string preparingStatus) override {
        SellController controller;
        co_return co_await controller.updatePreparingStatus(sellLineId, std::move(preparingStatus));
    }
};

} // namespace

// The object returned has no members, so sharing one among cards shares no data.
std::shared_ptr<OrderCardCalls> OrderCardCalls::controllers() {
    return std::make_shared<ControllerCalls>();
}
