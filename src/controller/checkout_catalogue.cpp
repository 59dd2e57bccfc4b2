/*
 * Answers a checkout's lookups through the data controllers. Each method builds its controller,
 * waits for the one query it needs and returns the rows found, so the catalogue itself holds no
 * state between calls.
 */
#include "controller/checkout_catalogue.h"

#include "controller/payment_method_controller.h"
#include "controller/product_controller.h"
#include "controller/warranty_controller.h"

#include <optional>

namespace {

// A controller per call, as the store choice may change between calls.
class ControllerCatalogue : public CheckoutCatalogue {
public:
    QCoro::Task<std::vector<PaymentMethod>> paymentMethods(long long locationId) override {
        PaymentMethodController controller;
        co_return co_await controller.getPaymentMethods(locationId);
    }
    QCoro::Task<std::vector<VariationModel>> variations(long long variationId) override {
        ProductController controller;
        // Only the variation id is given; the two arguments before it stay empty.
        co_return co_await controller.getVariations(std::nullopt, std::nullopt, variationId);
    }
    QCoro::Task<std::vector<ProductModel>> products(long long productId) override {
        ProductController controller;
        co_return co_await controller.getProducts(std::nullopt, productId);
    }
    QCoro::Task<std::vector<WarrantyModel>> warranties(long long warrantyId) override {
        WarrantyController controller;
        co_return co_await controller.getWarranties(warrantyId);
    }
};

} // namespace

CheckoutCatalogue& CheckoutCatalogue::stores() {
    // Built on the first call and kept until the process ends, so callers may hold the reference
    // across their waits.
    static ControllerCatalogue catalogue;
    return catalogue;
}
