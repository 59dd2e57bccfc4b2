/*
 * Builds the JSON that a stored sale is printed from. forPrint and forDeleteTicket walk the sale's
 * lines in order, look up the variation first and then the product, and hand the finished line
 * maps to wrap, which adds the sale's own fields and its payments. They differ when a lookup finds
 * nothing: forPrint drops the line, while forDeleteTicket keeps it without the missing names.
 */
#include "controller/order_print_payload.h"

#include "controller/product_controller.h"

namespace OrderPrintPayload {

Json wrap(const SellModel& sell, Json lines) {
    Json payments = Json::array();
    for (const PaymentModel& payment : sell.payments)
        payments.push_back(payment.toJson());
    Json sale = Json::object();
    sale["change_return"] = sell.changeReturn;
    sale["is_direct_sale"] = 0;
    sale["contact_id"] = sell.contactId;
    sale["discount_amount"] = sell.discountAmount;
    sale["discount_type"] = sell.discountType;
    // Copied from the stored sale like the other amounts; nothing is recomputed from the lines
    // passed in.
    sale["final_total"] = sell.finalTotal;
    sale["invoice_no"] = sell.invoiceNo;
    sale["is_quotation"] = sell.isQuotation;
    sale["is_suspend"] = sell.isSuspend;
    sale["location_id"] = sell.locationId;
    sale["payments"] = std::move(payments);
    sale["products"] = std::move(lines);
    sale["res_waiter_id"] = sell.resWaiterId;
    sale["res_table_id"] = sell.resTableId;
    sale["status"] = sell.status;
    sale["tax_rate_id"] = sell.taxRateId;
    // Goes out as text, so 3 becomes "3"; the other ids keep the type they have in the model.
    sale["types_of_service_id"] = std::to_string(sell.typesOfServiceId);
    sale["shipping_charge"] = sell.shippingCharge;
    sale["packing_charge"] = sell.packingCharge;
    return Json{{"sells", std::move(sale)}};
}

Json line(const ProductSellModel& line, const ProductModel& product, const VariationModel& variation) {
    Json out = Json::object();
    out["discount_amount"] = line.discountAmount;
    out["discount_type"] = line.discountType;
    out["enable_stock"] = line.enableStock;
    out["item_tax"] = line.itemTax;
    out["line_discount_amount"] = line.lineDiscountAmount;
    out["line_discount_type"] = line.lineDiscountType;
    out["product_id"] = line.productId;
    out["product_type"] = line.productType;
    out["product_unit_id"] = line.productUnitId;
    out["quantity"] = line.quantity;
    out["sub_unit_id"] = line.subUnitId;
    // An absent tax id goes out as the empty text, not as null.
    out["tax_id"] = line.taxId.value_or("");
    out["unit_price"] = line.unitPrice;
    out["unit_price_inc_tax"] = line.unitPriceIncTax;
    out["variation_id"] = line.variationId;
    out["product_name"] = product.name;
    out["product_name_arabic"] = JsonUtil::orNull(product.productCustomField1);
    out["variation_name"] = variation.variationName;
    return out;
}

// The sale is taken by value because the coroutine suspends at each lookup, and a reference could
// dangle before the loop resumes. With three lines, one of whose variations is gone, the payload
// holds two lines here but three from forDeleteTicket.
QCoro::Task<Json> forPrint(SellModel sell) {
    ProductController products;
    Json lines = Json::array();
    for (const ProductSellModel& stored : sell.products) {
        const auto variations =
            co_await products.getVariations(std::nullopt, std::nullopt, stored.variationId);
        if (variations.empty())
            continue;
        const auto found = co_await products.getProducts(std::nullopt, stored.productId);
        if (found.empty())
            continue;
        lines.push_back(line(stored, found.front(), variations.front()));
    }
    co_return wrap(sell, std::move(lines));
}

QCoro::Task<Json> forDeleteTicket(SellModel sell) {
    ProductController products;
    Json lines = Json::array();
    for (const ProductSellModel& stored : sell.products) {
        // Starting from the whole stored line means that a failed lookup costs only a name, never
        // the line.
        Json out = stored.toJson();
        const auto variations =
            co_await products.getVariations(std::nullopt, std::nullopt, stored.variationId);
        if (!variations.empty()) {
            out["variation_name"] = variations.front().variationName;
            // The product id comes from the variation just found, not from the stored line as in
            // forPrint, so without a variation no product is looked up.
            const auto found = co_await products.getProducts(1, variations.front().productId);
            if (!found.empty())
                out["product_name"] = found.front().name;
        }
        lines.push_back(std::move(out));
    }
    co_return wrap(sell, std::move(lines));
}

} // namespace OrderPrintPayload
