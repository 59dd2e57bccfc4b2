/*
 * Rebuilds from a stored sale the map that reopens it. build() sends each product line through
 * cartLine(), which undoes the line discount with reopenedPrice(), and fills the parallel lists
 * and the price table in the same pass. It then writes the sale's own fields and ends with the
 * keys of the chosen variant.
 */
#include "sale/order_edit_map.h"

#include "helpers/log.h"

#include <cmath>

namespace OrderEditMap {

double reopenedPrice(const ProductSellModel& line) {
    if (line.lineDiscountType == "fixed") {
        // A stored price of 90 with a fixed discount of 10 reopens at 100.
        const double price = line.unitPriceIncTax + line.lineDiscountAmount;
        Log::line("the final price " + JsonUtil::numberText(price));
        return price;
    }
    // Stored 80 at 20 percent gives 80 / 0.8 = 100. The limit keeps the divisor above zero: at 100
    // percent it would be 0, beyond that negative.
    if (line.lineDiscountType == "percentage" && line.lineDiscountAmount < 100)
        return line.unitPriceIncTax / (1 - line.lineDiscountAmount / 100);
    return line.unitPriceIncTax;
}

Json charge(const SellModel& sell) {
    // The two charges are not added up: with both set, only the packing charge is returned.
    if (sell.packingCharge != 0)
        return sell.packingCharge;
    if (sell.shippingCharge != 0)
        return sell.shippingCharge;
    return nullptr;
}

Json cartLine(const ProductSellModel& line) {
    Json out = Json::object();
    out["variationId"] = line.variationId;
    // Price and discount belong together: with the stored price here, the discount passed along
    // below would be taken off twice.
    out["price"] = reopenedPrice(line);
    out["quantity"] = line.quantity;
    out["description"] = JsonUtil::orNull(line.description);
    out["discount"] = line.lineDiscountAmount;
    out["discount_type"] = line.lineDiscountType;
    return out;
}

Json build(const SellModel& sell, Variant variant) {
    Json products = Json::array();
    Json product = Json::array();
    Json collections = Json::array();
    Json customPrice = Json::object();
    for (const ProductSellModel& line : sell.products) {
        Json cart = cartLine(line);
        // Must come before the move below, which empties the cart line. When a variation appears
        // on several lines, the last line's price stays in the table.
        customPrice[std::to_string(line.variationId)] = cart["price"];
        products.push_back(std::move(cart));
        product.push_back(std::to_string(line.variationId) + ":" + JsonUtil::numberText(line.quantity));
        // Once per started unit: 2.5 counts three times, 0 never.
        for (long long i = 0; static_cast<double>(i) < line.quantity; ++i)
            collections.push_back(line.variationId);
    }

    Json map = Json::object();
    // A sale without an id gives an empty text, not null.
    map["id"] = sell.id ? std::to_string(*sell.id) : std::string();
    map["invoice_no"] = sell.invoiceNo;
    map["contact_id"] = sell.contactId;
    map["discount_amount"] = sell.discountAmount;
    map["discount_type"] = sell.discountType;
    map["final_total"] = sell.finalTotal;
    map["is_suspend"] = sell.isSuspend;
    map["location_id"] = sell.locationId;
    map["res_waiter_id"] = sell.resWaiterId;
    map["res_table_id"] = sell.resTableId;
    map["types_of_service_id"] = std::to_string(sell.typesOfServiceId);
    map["products"] = std::move(products);
    map["product"] = std::move(product);
    map["collections_product"] = std::move(collections);
    if (variant == Variant::runningOrders) {
        map["custom_price"] = std::move(customPrice);
        map["charge"] = charge(sell);
    } else {
        map["charge"] = charge(sell);
        Json payments = Json::array();
        for (const PaymentModel& payment : sell.payments)
            payments.push_back(payment.toJson());
        map["payments"] = std::move(payments);
    }
    return map;
}

} // namespace OrderEditMap
