#include "model/expense_model.h"

#include "model/read_rules.h"

using namespace ReadRules;

ExpenseModel ExpenseModel::fromJson(const Json& json) {
    ExpenseModel e;
    e.id = intOr(json, "id", 0);
    e.locationId = intOr(json, "location_id", 0);
    optInt(json, "business_id"); // not kept, but must be a whole number when sent
    e.paymentStatus = optString(json, "payment_status");
    e.refNo = optString(json, "ref_no");
    e.transactionDate = optString(json, "transaction_date");
    e.finalTotal = textFormNumberOrNone(json, "final_total");
    // total_before_tax and tax_amount are read leniently and dropped: they can never fail.
    e.additionalNotes = optString(json, "additional_notes");
    e.expenseCategoryId = optInt(json, "expense_category_id");
    optObject(json, "transaction_for"); // not kept, but must be an object when sent
    return e;
}
