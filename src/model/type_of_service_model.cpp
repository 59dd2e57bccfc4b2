/*
 * Converts a type of service between JSON and TypeOfService. The packing charge has its own reader
 * because it may come as a number or as text, while toJson settles on text.
 */
#include "model/type_of_service_model.h"

#include "model/read_rules.h"

using namespace JsonUtil;
using namespace ReadRules;

namespace {
// No value gives 0, a number is taken as it is, and a text is parsed, so 2.5 and "2.5" both give
// 2.5. A text that does not parse throws instead of passing as a free packing.
double readPackingCharge(const Json& json) {
    const Json* v = present(json, "packing_charge");
    if (!v)
        return 0.0;
    if (v->is_number())
        return v->get<double>();
    if (!v->is_string())
        wrongKind("packing_charge", *v, "a number");
    const auto parsed = textFormNumber(v->get<std::string>());
    if (!parsed)
        throw JsonKindError("key 'packing_charge' is no number: " + v->get<std::string>());
    return *parsed;
}
} // namespace

TypeOfService TypeOfService::fromJson(const Json& json) {
    TypeOfService t;
    t.id = optInt(json, "id");
    t.name = requireString(json, "name");
    t.description = optString(json, "description");
    t.businessId = requireInt(json, "business_id");
    t.packingCharge = readPackingCharge(json);
    t.packingChargeType = requireString(json, "packing_charge_type");
    t.enableCustomFields = flag(json, "enable_custom_fields");
    t.createdAt = dateTime(json, "created_at");
    t.updatedAt = dateTime(json, "updated_at");
    return t;
}

Json TypeOfService::toJson() const {
    // The charge goes out as text and the flag as 1 or 0, not as a JSON boolean. The text form is
    // one that readPackingCharge takes back.
    return Json{{"id", orNull(id)},
                {"name", name},
                {"description", orNull(description)},
                {"business_id", businessId},
                {"packing_charge", numberText(packingCharge)},
                {"packing_charge_type", packingChargeType},
                {"enable_custom_fields", enableCustomFields ? 1 : 0},
                {"created_at", createdAt.toIso8601()},
                {"updated_at", updatedAt.toIso8601()}};
}
