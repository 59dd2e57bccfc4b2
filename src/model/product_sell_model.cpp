/*
 * Converts one sale line between JSON and its struct. fromJson checks the quantity and the stock
 * flag first, then builds the line in one step from the remaining keys, so a bad value throws
 * before any line exists. toJson writes numbers as numbers and empty optional fields as null.
 */
#include "model/product_sell_model.h"

#include "model/read_rules.h"

#include <cmath>

ProductSellModel ProductSellModel::fromJson(const Json& map) {
    using namespace ReadRules;
    const Json& quantity = require(map, "quantity");
    // A whole 2 is refused, while 2.0 passes; toJson writes the quantity from a double, so its own
    // output meets this rule.
    if (!quantity.is_number_float())
        wrongKind("quantity", quantity, "a real number");
    const Json stock = valueOrNull(map, "enable_stock");
    // JSON true is accepted before flag is asked, because toJson writes this field as a boolean
    // and not as 1 or 0.
    const bool enableStock = (stock.is_boolean() && stock.get<bool>()) || flag(map, "enable_stock");
    // The values are matched to the fields by position. Swapping two neighbours of the same type,
    // such as the two unit prices, would still compile and fill the wrong fields.
    return ProductSellModel{
        optInt(map, "id").value_or(0),
        requireInt(map, "product_id"),
        requireString(map, "product_type"),
        requireInt(map, "product_unit_id"),
        quantity.get<double>(),
        requireInt(map, "sub_unit_id"),
        optString(map, "tax_id"),
        numberOrZero(map, "unit_price"),
        numberOrZero(map, "unit_price_inc_tax"),
        requireInt(map, "variation_id"),
        numberOrZero(map, "discount_amount"),
        requireString(map, "discount_type"),
        numberOrZero(map, "line_discount_amount"),
        requireString(map, "line_discount_type"),
        enableStock,
        static_cast<long long>(std::trunc(numberOrZero(map, "item_tax"))),
        optString(map, "description"),
        optString(map, "preparing_status"),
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
