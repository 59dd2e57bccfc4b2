#include "model/product_sell_model.h"

#include "model/record_reading.h"

#include <cmath>

namespace {
Json dateTimeOrNull(const std::optional<DateTime>& value) {
    return value ? Json(value->toIso8601()) : Json(nullptr);
}
} // namespace

ProductSellModel ProductSellModel::fromJson(const Json& map) {
    using namespace RecordReading;
    const Json& quantity = JsonUtil::require(map, "quantity");
    if (!quantity.is_number_float())
        throw JsonKindError(std::string("key 'quantity' is ") + quantity.type_name() + ", not a real number");
    const Json stock = valueOrNull(map, "enable_stock");
    const bool enableStock = (stock.is_boolean() && stock.get<bool>()) || JsonUtil::flag(map, "enable_stock");
    return ProductSellModel{
        JsonUtil::optInt(map, "id").value_or(0),
        JsonUtil::requireInt(map, "product_id"),
        JsonUtil::requireString(map, "product_type"),
        JsonUtil::requireInt(map, "product_unit_id"),
        quantity.get<double>(),
        JsonUtil::requireInt(map, "sub_unit_id"),
        JsonUtil::optString(map, "tax_id"),
        amount(map, "unit_price"),
        amount(map, "unit_price_inc_tax"),
        JsonUtil::requireInt(map, "variation_id"),
        amount(map, "discount_amount"),
        JsonUtil::requireString(map, "discount_type"),
        amount(map, "line_discount_amount"),
        JsonUtil::requireString(map, "line_discount_type"),
        enableStock,
        static_cast<long long>(std::trunc(amount(map, "item_tax"))),
        JsonUtil::optString(map, "description"),
        JsonUtil::optString(map, "preparing_status"),
        optionalDateTime(map, "created_at"),
        optionalDateTime(map, "updated_at"),
    };
}

Json ProductSellModel::toJson() const {
    Json out = Json::object();
    out["id"] = id;
    out["product_id"] = productId;
    out["product_type"] = productType;
    out["product_unit_id"] = productUnitId;
    out["quantity"] = quantity;
    out["sub_unit_id"] = subUnitId;
    out["tax_id"] = JsonUtil::orNull(taxId);
    out["unit_price"] = unitPrice;
    out["unit_price_inc_tax"] = unitPriceIncTax;
    out["variation_id"] = variationId;
    out["discount_amount"] = discountAmount;
    out["discount_type"] = discountType;
    out["line_discount_amount"] = lineDiscountAmount;
    out["line_discount_type"] = lineDiscountType;
    out["enable_stock"] = enableStock;
    out["item_tax"] = itemTax;
    out["description"] = JsonUtil::orNull(description);
    out["preparing_status"] = JsonUtil::orNull(preparingStatus);
    out["created_at"] = dateTimeOrNull(createdAt);
    out["updated_at"] = dateTimeOrNull(updatedAt);
    return out;
}
