#include "model/table_model.h"

#include "model/read_rules.h"

using namespace JsonUtil;
using namespace ReadRules;

namespace {
// Stored tables have no times and the server's may be empty: anything that
// does not read as a date leaves the field empty, but it must be text.
std::optional<DateTime> lenientDate(const Json& json, const char* key) {
    const Json* v = present(json, key);
    if (!v || textForm(v).empty())
        return std::nullopt;
    if (!v->is_string())
        wrongKind(key, *v, "a text");
    return DateTime::parse(v->get<std::string>());
}
} // namespace

TableModel TableModel::fromJson(const Json& json) {
    TableModel t;
    t.id = requireInt(json, "id");
    t.businessId = requireInt(json, "business_id");
    t.locationId = requireInt(json, "location_id");
    t.name = requireString(json, "name");
    t.description = optString(json, "description");
    t.createdBy = requireInt(json, "created_by");
    t.deletedAt = optDateTime(json, "deleted_at");
    t.createdAt = lenientDate(json, "created_at");
    t.updatedAt = lenientDate(json, "updated_at");
    return t;
}

Json TableModel::toJson() const {
    return Json{{"id", id},
                {"business_id", businessId},
                {"location_id", locationId},
                {"name", name},
                {"description", orNull(description)},
                {"created_by", createdBy},
                {"deleted_at", dateOrNull(deletedAt)},
                {"created_at", dateOrNull(createdAt)},
                {"updated_at", dateOrNull(updatedAt)}};
}
