/*
 * Converts a brand between JSON and its typed fields. Reading fills the fields in turn, so an
 * exception from a reader leaves no half-filled brand with the caller; writing uses the same eight
 * keys.
 */
#include "model/brand_model.h"

#include "model/read_rules.h"

using namespace JsonUtil;
using namespace ReadRules;

BrandModel BrandModel::fromJson(const Json& json) {
    BrandModel b;
    b.id = requireInt(json, "id");
    b.businessId = requireInt(json, "business_id");
    b.name = requireString(json, "name");
    b.description = optString(json, "description");
    b.createdBy = requireInt(json, "created_by");
    b.createdAt = dateTime(json, "created_at");
    b.updatedAt = dateTime(json, "updated_at");
    b.deletedAt = optDateTime(json, "deleted_at");
    return b;
}

Json BrandModel::toJson() const {
    // An empty description or deletion date keeps its key, so the set of keys does not depend on
    // the brand.
    return Json{{"id", id},
                {"business_id", businessId},
                {"name", name},
                {"description", orNull(description)},
                {"created_by", createdBy},
                {"created_at", createdAt.toIso8601()},
                {"updated_at", updatedAt.toIso8601()},
                {"deleted_at", dateOrNull(deletedAt)}};
}
