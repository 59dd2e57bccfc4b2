#include "model/zone_model.h"

#include "model/lenient_values.h"

Zone Zone::fromJson(const Json& json) {
    return Zone{Lenient::requireWhole(json, "zone_number"),
                JsonUtil::optString(json, "zone_name_en").value_or(""),
                JsonUtil::optString(json, "zone_name_ar").value_or("")};
}
