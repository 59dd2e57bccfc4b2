/*
 * Answers the SalesReads interface by passing each call to a controller built for that call alone.
 * The methods are coroutines, so the controller is a local in the coroutine's frame: it lives
 * across the co_await and goes once the answer is in. The class has no fields, so overlapping
 * calls share nothing here. Results and exceptions reach the caller as the controller gave them.
 */
#include "state/home_widget/reads/sales_reads.h"

#include "controller/contact_controller.h"
#include "controller/product_controller.h"
#include "controller/table_controller.h"
#include "controller/taxonomy_controller.h"
#include "controller/type_of_service_controller.h"
#include "controller/unit_controller.h"
#include "controller/waiter_controller.h"

namespace {

class ControllerReads : public SalesReads {
public:
    QCoro::Task<std::vector<ProductModel>> getProducts(std::optional<long long> limit,
                                                       std::optional<long long> productId) override {
        ProductController controller;
        // Awaited here rather than returning the controller's task from a plain function: that
        // would destroy the local controller while its read could still be under way.
        co_return co_await controller.getProducts(limit, productId);
    }
    // The text and the stop token are taken by value, so the coroutine's frame owns them. A
    // reference could dangle once the coroutine suspends and the caller goes on.
    QCoro::Task<std::optional<std::vector<ProductModel>>>
    searchProducts(std::optional<long long> categoryId, std::string text, std::stop_token stop) override {
        ProductController controller;
        // The leading nullopt leaves the brand open. The optional result is passed on unopened, so
        // a stopped search (none) stays distinct from one that found nothing (an empty list).
        co_return co_await controller.searchProducts(std::nullopt, categoryId, std::move(text), std::move(stop));
    }
    QCoro::Task<CodeMatch> findByCode(std::optional<long long> categoryId, std::string code) override {
        ProductController controller;
        co_return co_await controller.findByCode(categoryId, std::move(code));
    }
    QCoro::Task<std::vector<VariationModel>> getVariations(std::optional<long long> productId,
                                                           std::optional<std::string> subSku,
                                                           std::optional<long long> variationId) override {
        ProductController controller;
        co_return co_await controller.getVariations(productId, std::move(subSku), variationId);
    }
    QCoro::Task<std::optional<VariationEntry>> getVariationEntry(long long variationId, bool withUnits) override {
        ProductController controller;
        co_return co_await controller.getVariationEntry(variationId, withUnits);
    }
    QCoro::Task<std::vector<VariationModel>> getFirstVariations(std::vector<long long> productIds) override {
        ProductController controller;
        co_return co_await controller.getFirstVariations(std::move(productIds));
    }
    QCoro::Task<std::vector<TaxonomyModel>> getTaxonomies() override {
        TaxonomyController controller;
        co_return co_await controller.getTaxonomies();
    }
    QCoro::Task<std::vector<UnitModel>> getUnits(std::optional<long long> unitId) override {
        UnitController controller;
        co_return co_await controller.getUnits(unitId);
    }
    QCoro::Task<std::vector<TypeOfService>> getTypesOfService() override {
        TypeOfServiceController controller;
        co_return co_await controller.getTypesOfService();
    }
    QCoro::Task<std::vector<Contact>> getContacts(std::optional<long long> contactId,
                                                  std::optional<std::string> search) override {
        ContactController controller;
        co_return co_await controller.getContacts(contactId, std::move(search));
    }
    QCoro::Task<Contact> addOnlineContact(Json contact) override {
        ContactController controller;
        co_return co_await controller.addOnlineContact(std::move(contact));
    }
    // The contact is a copy of the caller's, which may change or drop its own while the update is
    // being sent.
    QCoro::Task<Json> updateContact(Contact contact) override {
        ContactController controller;
        co_return co_await controller.updateContact(std::move(contact));
    }
    QCoro::Task<std::vector<WaiterModel>> getWaiters() override {
        WaiterController controller;
        co_return co_await controller.getWaiters();
    }
    QCoro::Task<std::vector<TableModel>> getTables() override {
        TableController controller;
        co_return co_await controller.getTables();
    }
};

} // namespace

// The only way to a ControllerReads from outside, as the class is local to this file. Callers hold
// it as a SalesReads, whose virtual destructor lets it be replaced by any other implementation.
std::shared_ptr<SalesReads> SalesReads::controllers() {
    return std::make_shared<ControllerReads>();
}
