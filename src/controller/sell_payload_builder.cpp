/*
 * Turns a checkout map into the parts of a sale payload without touching a store or the network.
 * The payments and the line entries are built first, because saleMap takes both and writes the
 * payment label into the sale and its note. Amounts that cannot be read count as 0 and optional
 * fields become null or a default, while a required key that is missing throws and no part is
 * returned.
 */
#include "controller/sell_payload_builder.h"

#include "helpers/clock.h"
#include "model/payment_model.h"
#include "model/read_rules.h"

#include <algorithm>
#include <cctype>

namespace {

// The unsigned char parameter matters: bytes above 127, as in UTF-8 names, could otherwise reach
// std::tolower as negative values, which is undefined behaviour.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Expects the name in lower case already, as only the stored names are lowered here: "card" finds
// a method called "Card". Without a match the caller still gets a usable account, with id 0
// marking that it is not a stored method.
PaymentMethod findMethod(const std::vector<PaymentMethod>& methods, const std::string& name,
                         long long locationId, long long fallbackAccount) {
    for (const PaymentMethod& method : methods)
        if (lower(method.name) == name)
            return method;
    PaymentMethod fallback;
    fallback.id = 0;
    fallback.businessLocationId = locationId;
    fallback.accountId = fallbackAccount;
    return fallback;
}

using ReadRules::valueOrNull;

} // namespace

double SellPayloadBuilder::amount(const Json& checkout, const char* key) {
    return ReadRules::decimalNumberOrNone(checkout, key).value_or(0);
}

SellPayloadBuilder::Payments SellPayloadBuilder::payments(const Json& checkout,
                                                          const std::vector<PaymentMethod>& methods) {
    const long long locationId = ReadRules::requireInt(checkout, "locationId");
    const std::string method = lower(ReadRules::requireString(checkout, "paymentMethod"));
    const double received = amount(checkout, "amountReceived");
    const double change = amount(checkout, "change");
    Payments out;

    // Matches the lowered text exactly, spaces included, so "Cash + Card" comes here but
    // "cash+card" is treated as a single method.
    if (method == "cash + card") {
        const PaymentMethod cash = findMethod(methods, "cash", locationId, 1);
        const PaymentMethod card = findMethod(methods, "card", locationId, 2);
        // Change given back comes out of the cash part, so the two payments
        // never add up to more than the sale.
        const double cashAmount = change > 0 ? std::max(received - change, 0.0) : received;
        // With 50 received in cash, 70 by card and 20 change on a sale of 100, the cash entry is
        // 30, and 30 + 70 makes 100.
        Json cashEntry;
        cashEntry["account_id"] = cash.accountId;
        cashEntry["amount"] = cashAmount;
        cashEntry["method"] = "cash";
        Json cardEntry;
        cardEntry["account_id"] = card.accountId;
        cardEntry["amount"] = amount(checkout, "cardAmountReceived");
        cardEntry["method"] = "card";
        out.entries.push_back(std::move(cashEntry));
        out.entries.push_back(std::move(cardEntry));
        // The spacing is part of the text: labels "Cash" and "Card" give " Cash  + Card", which
        // saleMap copies unchanged.
        out.label = " " + cash.label + "  + " + card.label;
        return out;
    }

    const PaymentMethod chosen = findMethod(methods, method, locationId, 1);
    Json entry;
    entry["account_id"] = chosen.accountId;
    // The amount is what stays in the till: 100 received with 15 change gives 85, while
    // amountReceived keeps the 100.
    entry["amount"] = received - change;
    entry["amountReceived"] = received;
    entry["method"] = method;
    const std::string prefix = PaymentModel::customMethodPrefix;
    // A starts-with test: rfind from position 0 can only match at the very beginning.
    if (method.rfind(prefix, 0) == 0) {
        // An absent number becomes "00" and stays so; one that is present but empty is replaced by
        // the local time as 14 digits.
        std::string transactionNo = ReadRules::optString(checkout, "transaction_no").value_or("00");
        if (transactionNo.empty())
            transactionNo = Clock::localNow().format("yyyyMMddHHmmss");
        // The key ends in whatever follows the method prefix, so a method with the suffix "2" gets
        // its own key ending in 2.
        entry[PaymentModel::transactionKeyPrefix + method.substr(prefix.size())] = transactionNo;
    }
    out.entries.push_back(std::move(entry));
    out.label = chosen.label;
    return out;
}

Json SellPayloadBuilder::lineEntry(const CartLine& line, const VariationModel& variation,
                                   const ProductModel& product, const std::string& warrantyDuration) {
    Json entry;
    entry["discount_amount"] = line.discount;
    entry["discount_type"] = line.discountType;
    entry["enable_stock"] = product.enableStock;
    entry["item_tax"] = 0;
    entry["warranty_duration"] = warrantyDuration;
    entry["line_discount_amount"] = line.discount;
    entry["line_discount_type"] = line.discountType;
    entry["product_id"] = product.id;
    entry["product_type"] = product.type;
    entry["product_unit_id"] = product.unitId;
    entry["quantity"] = line.quantity;
    entry["sub_unit_id"] = product.unitId;
    entry["tax_id"] = "";
    // Both plain unit prices are before the discount; only unit_price_inc_tax below carries the
    // discounted price.
    entry["unit_price_before_discount"] = line.price;
    entry["unit_price"] = line.price;
    entry["unit_price_inc_tax"] = line.discountedPrice();
    entry["variation_id"] = variation.variationId;
    entry["product_name"] = product.name;
    entry["product_name_arabic"] = JsonUtil::orNull(product.productCustomField1);
    entry["variation_name"] = variation.variationName;
    entry["description"] = line.description;
    return entry;
}

Json SellPayloadBuilder::saleMap(const Json& checkout, const Payments& payments, Json products) {
    const std::string isFrom = ReadRules::optString(checkout, "isFrom").value_or("");
    const Json serviceId = valueOrNull(checkout, "selectedServiceId");
    // The id may arrive as text or as a number. Text is taken as it is, since dump would add
    // quotes; the number 1 dumps to "1", and null to "null", which matches no branch below.
    const std::string service = serviceId.is_string() ? serviceId.get<std::string>() : serviceId.dump();
    const bool newSale = valueOrNull(checkout, "sellId").is_null();

    Json sale;
    sale["change_return"] = 0;
    sale["is_direct_sale"] = 0;
    sale["pay_method_label"] = payments.label;
    sale["contact_id"] = valueOrNull(checkout, "contact_id");
    sale["discount_amount"] = valueOrNull(checkout, "discount");
    sale["discount_type"] = valueOrNull(checkout, "discountType");
    sale["final_total"] = valueOrNull(checkout, "finalTotal");
    sale["invoice_no"] = placeholderInvoiceNo;
    sale["is_quotation"] = false;
    // Only an exact "paid" gives 0; another origin, or none at all, stores the sale as suspended.
    sale["is_suspend"] = isFrom == "paid" ? 0 : 1;
    sale["location_id"] = ReadRules::requireInt(checkout, "locationId");
    sale["payments"] = payments.entries;
    sale["sale_note"] = "This was the " + payments.label;
    sale["products"] = std::move(products);
    sale["res_waiter_id"] = "0";
    sale["status"] = ReadRules::optString(checkout, "status").value_or("final");
    sale["tax_rate_id"] = "";
    sale["types_of_service_id"] = serviceId;
    const Json& descriptions = ReadRules::require(checkout, "descriptions");
    // An empty map passes, but a list, text or null throws before the sale is finished.
    if (!descriptions.is_object())
        throw JsonKindError("key 'descriptions' is not a map");
    sale["description"] = descriptions;

    if (service == "1" || service == "3")
        sale["res_waiter_id"] = valueOrNull(checkout, "waiter_id");
    if (service == "1") {
        sale["shipping_charge"] = valueOrNull(checkout, "serviceCharge");
        // Editing an existing sale leaves the key out, so the payload does not set its shipping
        // status back to "ordered".
        if (isFrom == "place orders" && newSale)
            sale["shipping_status"] = "ordered";
        sale["shipping_address"] = valueOrNull(checkout, "shipping_address");
        sale["shipping_details"] = valueOrNull(checkout, "shipping_details");
    } else if (service == "2") {
        sale["packing_charge"] = valueOrNull(checkout, "serviceCharge");
    } else if (service == "3") {
        sale["res_table_id"] = valueOrNull(checkout, "table_id");
    }
    return sale;
}
