#include "model/product_location_model.h"

#include "model/record_reading.h"

long long ProductLocationModel::_parseInt(const Json& value) {
    Json holder = Json::object();
    holder["v"] = value;
    return RecordReading::lenientWholeNumber(holder, "v");
}

ProductLocationModel ProductLocationModel::fromJson(const Json& json) {
    return ProductLocationModel{RecordReading::lenientWholeNumber(json, "product_id"),
                                RecordReading::lenientWholeNumber(json, "id")};
}

Json ProductLocationModel::toJson() const {
    Json j = Json::object();
    j["product_id"] = productId;
    j["location_id"] = locationId;
    return j;
}
