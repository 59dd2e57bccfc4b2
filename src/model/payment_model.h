#pragma once

#include "helpers/json.h"

#include <optional>
#include <string>

// One payment of a sale: the account of the payment method, the amount and
// the method's name ("cash", "card" or "custom_pay_" and a number). An
// aggregate: build it with its fields in order.
struct PaymentModel {
    long long accountId = 0;
    double amount = 0;
    std::string method;
    std::optional<std::string> label;
    std::optional<std::string> transactionNo;

    // Strict reader; throws JsonKindError. The transaction number comes from
    // the first key, in the map's order, whose name begins with "transaction_no_".
    static PaymentModel fromJson(const Json& map);

    // account_id, amount, method, label; a custom method also gets its
    // "transaction_no_<n>" key, holding the transaction number or, when there
    // is none, the local time now as yyyyMMddHHmmss.
    Json toJson() const;

    static constexpr const char* customMethodPrefix = "custom_pay_";
    static constexpr const char* transactionKeyPrefix = "transaction_no_";
};
