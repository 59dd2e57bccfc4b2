/*
 * Turns JSON into a SellModel and back. Reading goes through ReadRules key by key, with two local
 * readers for ids that may come as text, while payments and products are handed element by element
 * to their own fromJson. Writing mirrors this through writeList and each record's toJson. The two
 * directions are not exact opposites: an id that came in as text leaves as a number, and a missing
 * list leaves as an empty one.
 */
#include "model/sell_model.h"

#include "model/read_rules.h"

namespace {
// The empty text gives 0; any other value must read as a whole number in its
// text form (so an absent or real value is refused).
long long readTaxRateId(const Json& map) {
    const Json value = ReadRules::valueOrNull(map, "tax_rate_id");
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text.empty())
            return 0;
        // "12" gives 12 here; a text that is no whole number falls through to the throw below.
        if (const auto number = ReadRules::wholeNumber(text))
            return *number;
    }
    throw JsonKindError("key 'tax_rate_id' is not a whole number: " + value.dump());
}

// A text is parsed (0 when it does not parse); otherwise an optional whole number.
long long readTypesOfServiceId(const Json& map) {
    // More forgiving than readTaxRateId: "7" gives 7 and "abc" gives 0, where the tax rate reader
    // would throw on "abc".
    const Json value = ReadRules::valueOrNull(map, "types_of_service_id");
    if (value.is_string())
        return ReadRules::wholeNumber(value.get_ref<const std::string&>()).value_or(0);
    return ReadRules::optInt(map, "types_of_service_id").value_or(0);
}

// A value that is no array, null included, counts as an empty list. An element that its record
// type refuses does throw, so one bad line or payment refuses the whole sale.
template <typename Record> std::vector<Record> readList(const Json& map, const char* key) {
    std::vector<Record> out;
    const Json list = ReadRules::valueOrNull(map, key);
    if (!list.is_array())
        return out;
    out.reserve(list.size());
    for (const Json& element : list)
        out.push_back(Record::fromJson(element));
    return out;
}

template <typename Record> Json writeList(const std::vector<Record>& records) {
    // Starting from an array makes an empty list come out as [] and not as null.
    Json out = Json::array();
    for (const Record& record : records)
        out.push_back(record.toJson());
    return out;
}
} // namespace

SellModel SellModel::fromJson(const Json& map) {
    using namespace ReadRules;
    // The values are matched to the fields by position, so this order must follow the struct's.
    // Swapping two neighbours of one type, such as res_waiter_id and res_table_id, would still
    // compile. Braces evaluate from left to right, so the first bad key in this order is the one
    // reported.
    return SellModel{
        optInt(map, "id"),
        numberOrZero(map, "change_return"),
        requireString(map, "invoice_no"),
        requireInt(map, "contact_id"),
        numberOrZero(map, "discount_amount"),
        requireString(map, "discount_type"),
        numberOrZero(map, "final_total"),
        flag(map, "is_quotation"),
        requireInt(map, "is_suspend"),
        requireInt(map, "location_id"),
        wholeNumberOrZero(map, "res_waiter_id"),
        wholeNumberOrZero(map, "res_table_id"),
        requireString(map, "status"),
        textOrEmpty(map, "shipping_status"),
        readTaxRateId(map),
        optInt(map, "online_sale_id"),
        numberOrZero(map, "shipping_charge"),
        numberOrZero(map, "packing_charge"),
        readTypesOfServiceId(map),
        textOrEmpty(map, "created_at"),
        readList<PaymentModel>(map, "payments"),
        readList<ProductSellModel>(map, "products"),
    };
}

Json SellModel::toJson() const {
    Json out = Json::object();
    out["id"] = JsonUtil::orNull(id);
    out["invoice_no"] = invoiceNo;
    out["contact_id"] = contactId;
    out["discount_amount"] = discountAmount;
    out["discount_type"] = discountType;
    out["final_total"] = finalTotal;
    out["is_quotation"] = isQuotation;
    out["is_suspend"] = isSuspend;
    out["location_id"] = locationId;
    out["res_waiter_id"] = resWaiterId;
    out["res_table_id"] = resTableId;
    out["status"] = status;
    out["shipping_status"] = shippingStatus;
    out["online_sale_id"] = JsonUtil::orNull(onlineSaleId);
    // Written as a number even when it was read from text: "5" comes in, 5 goes out, and
    // readTaxRateId accepts both.
    out["tax_rate_id"] = taxRateId;
    out["types_of_service_id"] = typesOfServiceId;
    out["shipping_charge"] = shippingCharge;
    out["packing_charge"] = packingCharge;
    out["payments"] = writeList(payments);
    out["products"] = writeList(products);
    return out;
}
