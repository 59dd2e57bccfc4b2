/*
 * Reads a zone from JSON, filling the struct by position; a missing name becomes empty.
 */
#include "model/zone_model.h"

#include "model/read_rules.h"

Zone Zone::fromJson(const Json& json) {
    return Zone{ReadRules::requireWholeNumber(json, "zone_number"),
                ReadRules::optString(json, "zone_name_en").value_or(""),
                ReadRules::optString(json, "zone_name_ar").value_or("")};
}
