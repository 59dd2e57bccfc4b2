/*
 * Fills each missing or null `amountReceived` from the payment's amount, and returns a payload
 * without a payments array unchanged.
 */
#include "controller/received_amounts.h"

#include "model/read_rules.h"

namespace ReceivedAmounts {

Json fill(Json payload) {
    if (!payload.is_object() || !payload.contains("sells") || !payload["sells"].is_object())
        return payload;
    Json& sells = payload["sells"];
    if (!sells.contains("payments") || !sells["payments"].is_array())
        return payload;
    double change = ReadRules::decimalNumberOrNone(sells, "change_return").value_or(0);
    for (Json& payment : sells["payments"]) {
        if (!payment.is_object())
            continue;
        if (payment.contains("amountReceived") && !payment["amountReceived"].is_null())
            continue;
        double received = ReadRules::decimalNumberOrNone(payment, "amount").value_or(0);
        // With change 5, cash payments of 20 and 10 become 25 and 10: zeroing the change keeps it
        // from being added twice.
        if (change > 0 && ReadRules::valueOrNull(payment, "method") == "cash") {
            received += change;
            change = 0;
        }
        payment["amountReceived"] = received;
    }
    return payload;
}

} // namespace ReceivedAmounts
