/*
 * Reads a street from JSON, filling the struct by position; only the number is mandatory.
 */
#include "model/street_model.h"

#include "model/read_rules.h"

Street Street::fromJson(const Json& json) {
    return Street{ReadRules::requireWholeNumber(json, "street_number"),
                  ReadRules::optString(json, "street_name_en").value_or(""),
                  ReadRules::optString(json, "street_name_ar").value_or("")};
}
