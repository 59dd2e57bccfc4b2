/*
 * Reads a purchase from JSON that may carry numbers as text, and writes it back with real numbers.
 * fromJson is strict about the id but lenient about amounts: parseNullableDouble turns a missing
 * or unreadable amount into 0, and parseNullableInt turns such a whole number into an empty value.
 * The small helpers do the same for text, accepting a value of another kind through its text form.
 */
#include "model/purchase.h"

#include "model/read_rules.h"

using namespace JsonUtil;
using namespace ReadRules;

namespace {
// Absent gives empty text. The check is needed because textForm would turn a missing value into
// the word "null".
std::string textFormOrEmpty(const Json& json, const char* key) {
    const Json* v = present(json, key);
    return v ? textForm(v) : std::string();
}

// Like textFormOrEmpty, but absent stays distinct from empty text, so toJson can write null.
std::optional<std::string> optTextForm(const Json& json, const char* key) {
    const Json* v = present(json, key);
    return v ? std::optional<std::string>(textForm(v)) : std::nullopt;
}
} // namespace

// An integer is taken directly and anything else through its text, so 30 and "30" both give 30.
// Absent and unreadable values both give nothing, and the caller cannot tell them apart.
std::optional<long long> Purchase::parseNullableInt(const Json* value) {
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<long long>();
    return trimmedWholeNumber(textForm(value));
}

// Here absent and unreadable both give 0, so a result of 0 does not prove that the server sent an
// amount.
double Purchase::parseNullableDouble(const Json* value) {
    if (!value)
        return 0;
    return textFormNumber(textForm(value)).value_or(0);
}

Purchase Purchase::fromJson(const Json& json) {
    Purchase p;
    const Json* id = present(json, "id");
    if (id && id->is_number_integer()) {
        p.id = id->get<long long>();
    } else {
        // A missing id arrives here as the text "null", fails to parse and throws; unlike the
        // amounts, the id gets no default.
        const auto parsed = trimmedWholeNumber(textForm(id));
        if (!parsed)
            throw JsonKindError("key 'id' is no whole number: " + textForm(id));
        p.id = *parsed;
    }
    p.document = optString(json, "document");
    p.transactionDate = dateTime(json, "transaction_date");
    p.refNo = textFormOrEmpty(json, "ref_no");
    p.name = textFormOrEmpty(json, "name");
    p.supplierBusinessName = optString(json, "supplier_business_name");
    p.status = textFormOrEmpty(json, "status");
    p.paymentStatus = textFormOrEmpty(json, "payment_status");
    p.finalTotal = parseNullableDouble(present(json, "final_total"));
    p.locationName = textFormOrEmpty(json, "location_name");
    p.payTermNumber = parseNullableInt(present(json, "pay_term_number"));
    p.payTermType = optTextForm(json, "pay_term_type");
    p.returnTransactionId = parseNullableInt(present(json, "return_transaction_id"));
    p.amountPaid = parseNullableDouble(present(json, "amount_paid"));
    const Json* returnPaid = present(json, "return_paid");
    // Without this check a missing key would become 0. With it the field stays empty when absent,
    // and is 0 only for a sent zero or an unreadable value.
    if (returnPaid)
        p.returnPaid = parseNullableDouble(returnPaid);
    const Json* returnExists = present(json, "return_exists");
    // The text "1" gives 1; a missing value or text that is no whole number gives 0.
    p.returnExists = returnExists && returnExists->is_number_integer()
                         ? returnExists->get<long long>()
                         : (returnExists ? trimmedWholeNumber(textForm(returnExists)).value_or(0) : 0);
    p.amountReturn = parseNullableDouble(present(json, "amount_return"));
    p.addedBy = textFormOrEmpty(json, "added_by");
    p.supplierDue = parseNullableDouble(present(json, "supplier_due"));
    return p;
}

// Amounts go out as numbers even if they came as text, so "12.50" is written as 12.5.
Json Purchase::toJson() const {
    return Json{{"id", id},
                {"document", orNull(document)},
                {"transaction_date", transactionDate.toIso8601()},
                {"ref_no", refNo},
                {"name", name},
                {"supplier_business_name", orNull(supplierBusinessName)},
                {"status", status},
                {"payment_status", paymentStatus},
                {"final_total", finalTotal},
                {"location_name", locationName},
                {"pay_term_number", orNull(payTermNumber)},
                {"pay_term_type", orNull(payTermType)},
                {"return_transaction_id", orNull(returnTransactionId)},
                {"amount_paid", amountPaid},
                {"return_paid", orNull(returnPaid)},
                {"return_exists", returnExists},
                {"amount_return", amountReturn},
                {"added_by", addedBy},
                {"supplier_due", supplierDue}};
}
