#include "stored_orders.h"

#include "controller/sell_controller.h"
#include "database/mssql/mssql_connection.h"
#include "database/mssql/sell_mssql.h"
#include "database/sqlite/sell_sqlite.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/wait_for.h"

#include <stdexcept>

ProductSellModel orderLine(long long productId, long long variationId, double quantity, double price) {
    ProductSellModel line;
    line.productId = productId;
    line.productType = "single";
    line.productUnitId = 3;
    line.quantity = quantity;
    line.subUnitId = 3;
    line.unitPrice = price;
    line.unitPriceIncTax = price;
    line.variationId = variationId;
    line.discountType = "fixed";
    line.lineDiscountType = "fixed";
    return line;
}

SellModel orderSale(long long typeOfService, std::vector<ProductSellModel> lines, long long isSuspend) {
    SellModel sell;
    sell.contactId = 1;
    sell.discountType = "fixed";
    for (const ProductSellModel& line : lines)
        sell.finalTotal += line.unitPriceIncTax * line.quantity;
    sell.isSuspend = isSuspend;
    sell.locationId = 1;
    sell.status = isSuspend ? "ordered" : "final";
    sell.typesOfServiceId = typeOfService;
    sell.products = std::move(lines);
    return sell;
}

long long storeOrder(SellModel sell, std::optional<long long> onlineId) {
    SellController controller;
    const auto invoice = TaskRunner::waitFor(controller.insertSell(std::move(sell)));
    if (!invoice)
        throw std::runtime_error("storing a test sale failed");
    if (onlineId) {
        if (Settings::instance().getString(SettingsKeys::selectedServer, "") == "SQL Server")
            TaskRunner::waitFor(
                SellMSSQL(MSSQLConnection::instance()).updateSellSyncStatus(*invoice, *onlineId));
        else
            TaskRunner::waitFor(SellSqlite().updateSellSyncStatus(*invoice, *onlineId));
    }
    const auto sells = TaskRunner::waitFor(controller.getSells());
    for (const SellModel& stored : sells)
        if (stored.invoiceNo == *invoice)
            return stored.id.value_or(0);
    throw std::runtime_error("the stored test sale cannot be read back");
}
