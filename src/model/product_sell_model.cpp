#include "model/product_sell_model.h"

#include "model/read_rules.h"

#include <cmath>

ProductSellModel ProductSellModel::fromJson(const Json& map) {
    using namespace ReadRules;
    const Json& quantity = ReadRules::require(map, "quantity");
    if (!quantity.is_number_float())
        throw JsonKindError(std::string("key 'quantity' is ") + quantity.type_name() + ", not a real number");
    const Json stock = valueOrNull(map, "enable_stock");
    const bool enableStock =
        (stock.is_boolean() && stock.get<bool>()) || ReadRules::flag(map, "enable_stock");
    return ProductSellModel{
        ReadRules::optInt(map, "id").value_or(0),
        ReadRules::requireInt(map, "product_id"),
        ReadRules::requireString(map, "product_type"),
        ReadRules::requireInt(map, "product_unit_id"),
        quantity.get<double>(),
        ReadRules::requireInt(map, "sub_unit_id"),
        ReadRules::optString(map, "tax_id"),
        numberOrZero(map, "unit_price"),
        numberOrZero(map, "unit_price_inc_tax"),
        ReadRules::requireInt(map, "variation_id"),
        numberOrZero(map, "discount_amount"),
        ReadRules::requireString(map, "discount_type"),
        numberOrZero(map, "line_discount_amount"),
        ReadRules::requireString(map, "line_discount_type"),
        enableStock,
        static_cast<long long>(std::trunc(numberOrZero(map, "item_tax"))),
        ReadRules::optString(map, "description"),
        ReadRules::optString(map, "preparing_status"),
        dateTimeOrNone(map, "created_at"),
        dateTimeOrNone(map, "updated_at"),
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
    out["created_at"] = ReadRules::dateOrNull(createdAt);
    out["updated_at"] = ReadRules::dateOrNull(updatedAt);
    return out;
}
