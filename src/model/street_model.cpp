#include "model/street_model.h"

#include "model/lenient_values.h"

Street Street::fromJson(const Json& json) {
    return Street{Lenient::requireWhole(json, "street_number"),
                  JsonUtil::optString(json, "street_name_en").value_or(""),
                  JsonUtil::optString(json, "street_name_ar").value_or("")};
}
