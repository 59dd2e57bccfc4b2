/*
 * Builds the JSON maps that carry a sale from the totals panel to the payload routine, and checks
 * whether such a map may be completed. Both kinds of map start from the same head; the place-order
 * variants then add an unpaid cash sale, the custom payment a fully paid one. refusal reads its
 * values back out of a finished map, so it judges what will be sent and not the panel's fields.
 */
#include "sale/checkout_map.h"

#include "helpers/clock.h"
#include "model/read_rules.h"
#include "sale/final_total.h"

namespace CheckoutMap {

namespace {

Json orNull(const std::optional<std::string>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json orNull(const std::optional<long long>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// The first keys, shared by every writer of the panel.
Json head(const PanelValues& values) {
    // The order of these assignments is the key order the maps are meant to show, so a new key's
    // position matters.
    Json map = Json::object();
    map["sellId"] = orNull(values.saleId);
    map["finalTotal"] = FinalTotal::twoDecimals(values.finalTotal);
    map["discount"] = values.appliedDiscount;
    map["discountType"] = values.discountType;
    map["serviceCharge"] = values.serviceCharge;
    map["selectedVariations"] = values.cart;
    // A missing service becomes an empty text, unlike the missing sale id above, which becomes
    // null.
    map["selectedServiceId"] = values.typeOfServiceId.value_or("");
    return map;
}

// Both shipping pointers are set or both are null: only the first is tested before the two are
// dereferenced. Pointers also tell "no shipping" from empty texts, which still get their keys.
Json placed(const PanelValues& values, const std::string* shippingDetails,
            const std::string* shippingAddress) {
    Json map = head(values);
    map["amountReceived"] = 0;
    map["change"] = 0.0;
    map["paymentMethod"] = "cash";
    map["locationId"] = orNull(values.locationId);
    map["isFrom"] = "place orders";
    if (shippingDetails) {
        map["shipping_details"] = *shippingDetails;
        map["shipping_address"] = *shippingAddress;
    }
    map["contact_id"] = values.contactId;
    map["charge"] = values.serviceCharge;
    map["waiter_id"] = orNull(values.waiterId);
    map["table_id"] = orNull(values.tableId);
    map["descriptions"] = values.descriptions;
    map["status"] = "final";
    return map;
}

} // namespace

Json placeOrder(const PanelValues& values) {
    return placed(values, nullptr, nullptr);
}

Json placeOrderWithShipping(const PanelValues& values, const std::string& shippingDetails,
                            const std::string& shippingAddress) {
    return placed(values, &shippingDetails, &shippingAddress);
}

std::optional<Json> payNowCustom(const PanelValues& values, const std::string& transactionNo,
                                 bool printInvoice) {
    // The method is settled first, so a service without one of its own returns before a map is
    // built.
    const auto method = customMethod(values.typeOfServiceId.value_or(""));
    if (!method)
        return std::nullopt;
    Json map = head(values);
    // The amount received equals the rounded total, which is why the change is 0.
    map["amountReceived"] = FinalTotal::twoDecimals(values.finalTotal);
    map["change"] = 0.0;
    map["paymentMethod"] = *method;
    // The comparison is on the exact text: "0" is replaced by the time, but "00" is kept as typed.
    map["transaction_no"] = transactionNo.empty() || transactionNo == "0"
                                ? Clock::localNow().format("yyyyMMddHHmmss")
                                : transactionNo;
    map["locationId"] = orNull(values.locationId);
    map["isFrom"] = "paid";
    map["contact_id"] = values.contactId;
    map["descriptions"] = values.descriptions;
    map["print_invoice"] = printInvoice;
    return map;
}

std::optional<std::string> customMethod(std::string_view typeOfServiceId) {
    const auto id = ReadRules::wholeNumber(typeOfServiceId);
    // Ids up to 3 have no custom method: "3" gives none, "5" gives "custom_pay_2".
    if (!id || *id <= 3)
        return std::nullopt;
    return "custom_pay_" + std::to_string(*id - 3);
}

std::optional<std::string> refusal(const Json& map) {
    // Reads numbers leniently: a missing key, a null or unreadable text becomes 0, so a malformed
    // map is still put to the rule.
    const auto number = [&map](const char* key) {
        const Json value = ReadRules::valueOrNull(map, key);
        if (value.is_number())
            return value.get<double>();
        return value.is_string() ? ReadRules::decimalNumber(value.get<std::string>()).value_or(0) : 0.0;
    };
    FinalTotal totals;
    totals.finalTotal = number("finalTotal");
    totals.appliedDiscount = number("discount");
    totals.serviceCharge = number("serviceCharge");
    const Json type = ReadRules::valueOrNull(map, "discountType");
    // A discount type that is not text is judged as "fixed", the same default PanelValues has.
    const std::optional<FinalTotal::Refusal> refused =
        totals.refusal(type.is_string() ? type.get<std::string>() : "fixed");
    if (!refused)
        return std::nullopt;
    return refused->message;
}

} // namespace CheckoutMap
