/*
 * Converts a unit of measure between JSON and UnitModel. Absent optional values are written back
 * as null, so toJson gives the same eleven keys for any unit.
 */
#include "model/unit_model.h"

#include "model/read_rules.h"

using namespace JsonUtil;
using namespace ReadRules;

UnitModel UnitModel::fromJson(const Json& json) {
    UnitModel u;
    u.id = requireInt(json, "id");
    u.businessId = requireInt(json, "business_id");
    u.actualName = requireString(json, "actual_name");
    u.shortName = requireString(json, "short_name");
    u.allowDecimal = requireInt(json, "allow_decimal");
    // The base unit and its multiplier are read independently; nothing here checks that a unit
    // with one also has the other.
    u.baseUnitId = optInt(json, "base_unit_id");
    // Held as a double, so toJson writes a JSON number or null, whatever form the multiplier had
    // when it was read.
    u.baseUnitMultiplier = textFormNumberOrNone(json, "base_unit_multiplier");
    u.createdBy = requireInt(json, "created_by");
    u.createdAt = dateTime(json, "created_at");
    u.updatedAt = dateTime(json, "updated_at");
    u.deletedAt = optDateTime(json, "deleted_at");
    return u;
}

Json UnitModel::toJson() const {
    return Json{{"id", id},
                {"business_id", businessId},
                {"actual_name", actualName},
                {"short_name", shortName},
                {"allow_decimal", allowDecimal},
                {"base_unit_id", orNull(baseUnitId)},
                {"base_unit_multiplier", orNull(baseUnitMultiplier)},
                {"created_by", createdBy},
                {"created_at", createdAt.toIso8601()},
                {"updated_at", updatedAt.toIso8601()},
                {"deleted_at", dateOrNull(deletedAt)}};
}
