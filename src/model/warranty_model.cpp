/*
 * Reads a warranty from JSON, throwing away nothing but the two times, which it still demands.
 */
#include "model/warranty_model.h"

#include "model/read_rules.h"

using namespace ReadRules;

WarrantyModel WarrantyModel::fromJson(const Json& json) {
    WarrantyModel w;
    w.id = requireInt(json, "id");
    w.businessId = requireInt(json, "business_id");
    w.name = requireString(json, "name");
    w.description = optString(json, "description");
    w.duration = requireInt(json, "duration");
    w.durationType = requireString(json, "duration_type");
    // Not kept, but a warranty without its times is refused.
    requireString(json, "created_at");
    requireString(json, "updated_at");
    // Taken as given and not built from duration and durationType, so nothing here makes them
    // agree.
    w.durationDisplay = requireString(json, "duration_display");
    return w;
}
