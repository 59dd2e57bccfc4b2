#include "model/product_location_model.h"

#include "model/lenient_values.h"

long long ProductLocationModel::_parseInt(const Json& value) {
        if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_string())
        return Lenient::integer(value.get<std::string>()).value_or(0);
    return 0;
}

ProductLocationModel ProductLocationModel::fromJson(const Json& json) {
    const auto field = [&json](const char* key) { return _parseInt(json.is_object() ? json.value(key, Json()) : Json()); };
    return ProductLocationModel{field("product_id"), field("id")};
}

Json ProductLocationModel::toJson() const {
    Json j = Json::object();
    j["product_id"] = productId;
    j["location_id"] = locationId;
    return j;
}
