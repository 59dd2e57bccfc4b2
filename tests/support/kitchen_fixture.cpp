/*
 * Fills the local store through the controllers with a catalogue, one table and two types of
 * service, then builds suspended sales that point at them. TaskRunner::waitFor runs each coroutine
 * to its end, so the callers stay plain synchronous code. heldSale only fills a model in memory;
 * nothing is stored until storeHeldSales hands it to SellController.
 */
#include "kitchen_fixture.h"

#include "controller/sell_controller.h"
#include "controller/table_controller.h"
#include "controller/type_of_service_controller.h"
#include "database/database_helper.h"
#include "helpers/wait_for.h"
#include "sale_fixture.h"

#include <stdexcept>

namespace {

QCoro::Task<void> seedReferences() {
    TableModel table;
    table.id = 7;
    table.businessId = 1;
    table.locationId = 1;
    table.name = "Patio";
    co_await TableController().addTable(table);
    for (const auto& [id, name] : {std::pair{1LL, "Dine In"}, std::pair{2LL, "Takeaway"}}) {
        TypeOfService service;
        service.id = id;
        service.name = name;
        service.businessId = 1;
        service.packingChargeType = "fixed";
        co_await TypeOfServiceController().addTypeOfService(service);
    }
}

} // namespace

void seedKitchenCatalogue(int products) {
    seedSaleCatalogue(products, {});
    TaskRunner::waitFor([]() -> QCoro::Task<void> {
        Database* db = co_await DatabaseHelper::instance().database();
        // Has to follow seedSaleCatalogue, since it changes rows already there: of 5 products, 2
        // and 4 become variable.
        co_await db->execute("UPDATE products SET type = 'variable' WHERE id % 2 = 0");
    }());
    TaskRunner::waitFor(seedReferences());
}

SellModel heldSale(const std::vector<long long>& productIds, long long tableId, long long serviceId,
                   const std::vector<std::string>& states) {
    SellModel sale;
    sale.contactId = 1;
    sale.discountType = "fixed";
    sale.finalTotal = 20;
    sale.isSuspend = 1;
    sale.locationId = 1;
    sale.resTableId = tableId;
    sale.status = "final";
    sale.typesOfServiceId = serviceId;
    for (size_t i = 0; i < productIds.size(); ++i) {
        ProductSellModel line;
        line.productId = productIds[i];
        line.productType = "single";
        line.productUnitId = 3;
        // The cast keeps the half: product 3 gives 2.5, where integer division would give 2.
        line.quantity = 1.0 + static_cast<double>(productIds[i]) / 2;
        line.subUnitId = 3;
        line.unitPrice = 10;
        line.unitPriceIncTax = 10;
        line.variationId = 100 + productIds[i];
        line.discountType = "fixed";
        line.lineDiscountType = "fixed";
        // The states may be fewer than the products; lines past the last state keep the model's
        // default.
        if (i < states.size())
            line.preparingStatus = states[i];
        sale.products.push_back(line);
    }
    return sale;
}

std::vector<long long> storeHeldSales(const std::vector<SellModel>& sales) {
    std::vector<long long> ids;
    SellController controller;
    for (const SellModel& sale : sales) {
        if (!TaskRunner::waitFor(controller.insertSell(sale)))
            throw std::runtime_error("held sale not stored");
        // The id comes from the first sale getSells lists, so it is right only while that list
        // starts with the sale just inserted. Reading it before the next insert keeps ids and
        // sales paired.
        ids.push_back(*TaskRunner::waitFor(controller.getSells()).front().id);
    }
    return ids;
}
