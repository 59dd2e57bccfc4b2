/*
 * Converts one payment of a sale between its struct and a flat JSON object. The transaction number
 * has no fixed key: fromJson searches by prefix, while toJson builds the key from the number at
 * the end of the method's name.
 */
#include "model/payment_model.h"

#include "helpers/clock.h"
#include "model/read_rules.h"

PaymentModel PaymentModel::fromJson(const Json& map) {
    std::optional<std::string> transactionNo;
    if (map.is_object()) {
        const std::string prefix = transactionKeyPrefix;
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it.key().rfind(prefix, 0) != 0)
                continue;
            // The first matching key decides: null leaves the number empty, and later matching
            // keys are not looked at.
            if (!it->is_null() && !it->is_string())
                throw JsonKindError("key '" + it.key() + "' is " + it->type_name() + ", not a text");
            if (it->is_string())
                transactionNo = it->get<std::string>();
            break;
        }
    }
    return PaymentModel{ReadRules::requireInt(map, "account_id"), ReadRules::numberOrZero(map, "amount"),
                        ReadRules::requireString(map, "method"), ReadRules::optString(map, "label"),
                        std::move(transactionNo)};
}

Json PaymentModel::toJson() const {
    Json out = Json::object();
    out["account_id"] = accountId;
    out["amount"] = amount;
    out["method"] = method;
    out["label"] = JsonUtil::orNull(label);
    const std::string custom = customMethodPrefix;
    if (method.rfind(custom, 0) == 0) {
        // "custom_pay_3" leaves "3", which gives the key "transaction_no_3". An empty transaction
        // number counts as none, and the time used instead is not kept in the payment, so a later
        // call can write another one.
        const std::string number = method.substr(method.rfind(custom) + custom.size());
        out[transactionKeyPrefix + number] = transactionNo && !transactionNo->empty()
                                                 ? *transactionNo
                                                 : Clock::localNow().format("yyyyMMddHHmmss");
    }
    return out;
}
