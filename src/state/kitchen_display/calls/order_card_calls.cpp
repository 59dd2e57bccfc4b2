/*
 * Answers an order card's questions from the database controllers, and holds the fallback way of
 * building a catalogue. ControllerCalls keeps no state: each call makes its own controller, which
 * lives in the coroutine's frame until the awaited read ends. Its catalogueOf() reads products
 * first, because their types decide which ids need variations; the base class version gets the
 * same facts through getProducts() and getVariations(), one id after another.
 */
#include "state/kitchen_display/calls/order_card_calls.h"

#include "controller/product_controller.h"
#include "controller/sell_controller.h"
#include "controller/table_controller.h"
#include "controller/type_of_service_controller.h"

namespace {

// The match is exact and case-sensitive; any other type gets no variations read.
bool isVariable(const ProductModel& product) {
    return product.type == "variable";
}

class ControllerCalls : public OrderCardCalls {
public:
    // Two statements for a whole display instead of one or two per line.
    QCoro::Task<CardCatalogue> catalogueOf(std::vector<long long> productIds) override {
        ProductController controller;
        CardCatalogue catalogue;
        std::vector<long long> variable;
        std::vector<ProductModel> products = co_await controller.getProductsOf(std::move(productIds));
        for (ProductModel& product : products) {
            if (isVariable(product))
                variable.push_back(product.id);
            // Copied out first, so that the key does not depend on a product that is being moved
            // from.
            const long long id = product.id;
            catalogue.products.try_emplace(id, std::move(product));
        }
        std::vector<VariationModel> variations = co_await controller.getVariationsOf(std::move(variable));
        // Grouped by product in the order the read returned them. A variable product without
        // variations gets no entry here, while the base version stores an empty list, so look ids
        // up with find().
        for (VariationModel& variation : variations)
            catalogue.variations[variation.productId].push_back(std::move(variation));
        co_return catalogue;
    }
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

QCoro::Task<CardCatalogue> OrderCardCalls::catalogueOf(std::vector<long long> productIds) {
    CardCatalogue catalogue;
    for (long long id : productIds) {
        // A repeated id that was already found costs no second read; one that found nothing is
        // asked again.
        if (catalogue.products.count(id))
            continue;
        std::vector<ProductModel> products = co_await getProducts(id);
        if (products.empty())
            continue;
        // Tested before the product is moved into the catalogue below, since the type goes with
        // it.
        if (isVariable(products.front()))
            catalogue.variations[id] = co_await getVariations(id);
        catalogue.products.try_emplace(id, std::move(products.front()));
    }
    co_return catalogue;
}

std::shared_ptr<OrderCardCalls> OrderCardCalls::controllers() {
    return std::make_shared<ControllerCalls>();
}
