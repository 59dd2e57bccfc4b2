/*
 * Reads a product from two JSON layouts through one shared routine and writes it as a flat object.
 * read fills the common fields, then takes the brand, unit and category ids from nested objects or
 * from plain columns, as its Shape argument says. toJson writes the plain columns, the layout that
 * fromJsonLocal expects. A value that fails its check throws, so the caller gets no half-filled
 * product.
 */
#include "model/product_model.h"

#include "helpers/clock.h"
#include "model/read_rules.h"

namespace {

using ReadRules::flag;
using ReadRules::intOr;
using ReadRules::optInt;
using ReadRules::optString;
using ReadRules::textOr;

// The id of a nested object such as "brand"; 0 when the object is absent.
long long nestedId(const Json& json, const char* key) {
    const Json* nested = ReadRules::presentIfObject(json, key);
    if (!nested)
        return 0;
    // A plain value such as 5 under "brand" is an error and does not count as absent, so it cannot
    // turn into id 0 unnoticed.
    if (!nested->is_object())
        ReadRules::wrongKind(key, *nested, "an object");
    return ReadRules::requireInt(*nested, "id");
}

// ISO-8601 text; absent means now.
DateTime dateOrNow(const Json& json, const char* key) {
    const auto text = optString(json, key);
    // Each date falls back on its own clock reading, so a record with neither date can get two
    // slightly different times.
    if (!text)
        return Clock::localNow();
    const auto parsed = DateTime::parse(*text);
    if (!parsed)
        throw JsonKindError(std::string("key '") + key + "' is not an ISO-8601 date: " + *text);
    return *parsed;
}

// Tells read where the brand, unit and category ids are; the other fields are read alike in both
// layouts.
enum class Shape { Server, Stored };

ProductModel read(const Json& json, Shape shape) {
    ProductModel p;
    p.id = intOr(json, "id", 0);
    p.name = textOr(json, "name", "");
    p.businessId = intOr(json, "business_id", 0);
    p.type = textOr(json, "type", "single");
    p.secondaryUnitId = optInt(json, "secondary_unit_id");
    p.enableStock = flag(json, "enable_stock");
    // toJson writes this quantity as text, so it has to be readable from text too. Without a
    // usable value it becomes 0, while weight below stays empty.
    p.alertQuantity = ReadRules::lenientNumberOrNone(json, "alert_quantity").value_or(0);
    p.sku = textOr(json, "sku", "");
    p.barcodeType = textOr(json, "barcode_type", "C128");
    // A missing period becomes the text "null", which toJson writes as a string and not as JSON
    // null, so it reads back unchanged.
    p.expiryPeriod = ReadRules::textForm(ReadRules::presentIfObject(json, "expiry_period"));
    p.expiryPeriodType = optString(json, "expiry_period_type");
    p.enableSrNo = flag(json, "enable_sr_no");
    p.weight = ReadRules::lenientNumberOrNone(json, "weight");
    p.productCustomField1 = optString(json, "product_custom_field1");
    p.productCustomField2 = optString(json, "product_custom_field2");
    p.productCustomField3 = optString(json, "product_custom_field3");
    p.productCustomField4 = optString(json, "product_custom_field4");
    p.productCustomField5 = optString(json, "product_custom_field5");
    p.image = optString(json, "image");
    p.productDescription = optString(json, "product_description");
    p.kitchenId = optInt(json, "kitchen_id");
    p.createdBy = intOr(json, "created_by", 0);
    p.preparationTimeInMinutes = optInt(json, "preparation_time_in_minutes");
    p.warrantyId = optInt(json, "warranty_id");
    p.isInactive = flag(json, "is_inactive");
    p.notForSelling = flag(json, "not_for_selling");
    p.imageUrl = textOr(json, "image_url", "");
    if (shape == Shape::Server) {
        p.brandId = nestedId(json, "brand");
        p.unitId = nestedId(json, "unit");
        p.categoryId = nestedId(json, "category");
    } else {
        // A row without one of these ids gets 0, the same value that nestedId gives for an absent
        // object.
        p.brandId = intOr(json, "brand_id", 0);
        p.unitId = intOr(json, "unit_id", 0);
        p.categoryId = intOr(json, "category_id", 0);
    }
    p.createdAt = dateOrNow(json, "created_at");
    p.updatedAt = dateOrNow(json, "updated_at");
    return p;
}

} // namespace

ProductModel ProductModel::fromJson(const Json& json) {
    return read(json, Shape::Server);
}

ProductModel ProductModel::fromJsonLocal(const Json& row) {
    return read(row, Shape::Stored);
}

// The result must go back through fromJsonLocal: fromJson would find no nested objects in it and
// set all three ids to 0.
Json ProductModel::toJson() const {
    using JsonUtil::orNull;
    Json j = Json::object();
    j["id"] = id;
    // read does not look at this key, so the variation id is lost when the product is read back.
    j["variation_id"] = orNull(variationId);
    j["name"] = name;
    j["business_id"] = businessId;
    j["type"] = type;
    j["secondary_unit_id"] = orNull(secondaryUnitId);
    j["enable_stock"] = enableStock ? 1 : 0;
    // A quantity of 5 is written as "5.0".
    j["alert_quantity"] = JsonUtil::numberText(alertQuantity);
    j["sku"] = sku;
    j["barcode_type"] = barcodeType;
    j["expiry_period"] = expiryPeriod;
    j["expiry_period_type"] = orNull(expiryPeriodType);
    j["enable_sr_no"] = enableSrNo ? 1 : 0;
    j["weight"] = orNull(weight);
    j["product_custom_field1"] = orNull(productCustomField1);
    j["product_custom_field2"] = orNull(productCustomField2);
    j["product_custom_field3"] = orNull(productCustomField3);
    j["product_custom_field4"] = orNull(productCustomField4);
    j["product_custom_field5"] = orNull(productCustomField5);
    j["image"] = orNull(image);
    j["product_description"] = orNull(productDescription);
    j["kitchen_id"] = orNull(kitchenId);
    j["created_by"] = createdBy;
    j["preparation_time_in_minutes"] = orNull(preparationTimeInMinutes);
    j["warranty_id"] = orNull(warrantyId);
    j["is_inactive"] = isInactive ? 1 : 0;
    j["not_for_selling"] = notForSelling ? 1 : 0;
    j["image_url"] = imageUrl;
    j["brand_id"] = brandId;
    j["unit_id"] = unitId;
    j["category_id"] = categoryId;
    j["created_at"] = createdAt.toIso8601();
    j["updated_at"] = updatedAt.toIso8601();
    return j;
}
