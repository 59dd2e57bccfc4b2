/*
 * Links a product to a location. fromJson takes the location from "id" but toJson writes it as
 * "location_id", so the two use different layouts.
 */
#include "model/product_location_model.h"

#include "model/read_rules.h"

long long ProductLocationModel::_parseInt(const Json& value) {
    return ReadRules::wholeNumberOf(value).value_or(0);
}

ProductLocationModel ProductLocationModel::fromJson(const Json& json) {
    return ProductLocationModel{ReadRules::wholeNumberOrZero(json, "product_id"),
                                ReadRules::wholeNumberOrZero(json, "id")};
}

Json ProductLocationModel::toJson() const {
    Json j = Json::object();
    j["product_id"] = productId;
    j["location_id"] = locationId;
    return j;
}
