#include "model/payment_method_model.h"

#include "model/read_rules.h"

using namespace JsonUtil;
using namespace ReadRules;

PaymentMethod PaymentMethod::fromJson(const Json& json) {
    PaymentMethod p;
    p.id = optInt(json, "id");
    p.businessLocationId = intOr(json, "business_location_id", 0);
    p.name = textOr(json, "name", "Unknown");
    p.label = textOr(json, "label", "Unknown");
    // The local column is text, so the account comes back as "12"; any value
    // that is not a whole number reads 0.
    const Json* account = present(json, "account_id");
    p.accountId = account ? trimmedWholeNumber(textForm(account)).value_or(0) : 0;
    return p;
}

Json PaymentMethod::toJson() const {
    return Json{{"id", orNull(id)},
                {"business_location_id", businessLocationId},
                {"name", name},
                {"label", label},
                {"account_id", accountId}};
}
