/*
 * Converts an expense category between JSON and its struct; a missing name reads "Unknown", while
 * an empty id or code is written as null.
 */
#include "model/expense_category_model.h"

#include "model/read_rules.h"

using namespace JsonUtil;
using namespace ReadRules;

ExpenseCategory ExpenseCategory::fromJson(const Json& json) {
    ExpenseCategory c;
    c.id = optInt(json, "id");
    c.name = ReadRules::textOr(json, "name", "Unknown");
    c.code = optString(json, "code");
    return c;
}

Json ExpenseCategory::toJson() const {
    return Json{{"id", orNull(id)}, {"name", name}, {"code", orNull(code)}};
}
