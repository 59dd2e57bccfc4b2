/*
 * Checks how an expense is read from the server's JSON. Absent fields give zero ids and empty
 * optionals, amounts may be text or numbers, and unknown keys are ignored. A parameterised suite
 * then tries single odd inputs, each run as its own test, to show which kinds are refused.
 */
#include "model/expense_model.h"

#include <gtest/gtest.h>

TEST(ExpenseModel, AnEmptyMapGivesZerosAndEmptyFields) {
    const ExpenseModel e = ExpenseModel::fromJson(Json::object());
    EXPECT_EQ(e.id, 0);
    EXPECT_EQ(e.locationId, 0);
    // The optionals are tested for presence, not value: a total of 0.0 would count as set and fail
    // here.
    EXPECT_FALSE(e.paymentStatus || e.refNo || e.transactionDate || e.finalTotal || e.additionalNotes ||
                 e.expenseCategoryId);
}

TEST(ExpenseModel, KeepsTheServerFields) {
    // The amounts come as text, so "150.50" has to be read as the number 150.5.
    const ExpenseModel e = ExpenseModel::fromJson(Json::parse(R"({
        "id": 8, "business_id": 1, "location_id": 2, "payment_status": "paid", "ref_no": "EP2024/0008",
        "transaction_date": "2024-05-01 10:30:00", "final_total": "150.50", "total_before_tax": "150.50",
        "tax_amount": "0.00", "additional_notes": "Electricity", "expense_category_id": 4,
        "transaction_for": {"id": 1, "first_name": "Omar"}, "unknown": [1, 2]
    })"));
    EXPECT_EQ(e.id, 8);
    EXPECT_EQ(e.locationId, 2);
    EXPECT_EQ(e.transactionDate, "2024-05-01 10:30:00") << "held as the server's text";
    EXPECT_EQ(e.finalTotal, 150.5);
    EXPECT_EQ(e.additionalNotes, "Electricity");
    EXPECT_EQ(e.expenseCategoryId, 4);
}

struct ExpenseCase {
    const char* json;
    bool fails;
    // Empty when the record reads but has no usable total; not looked at when fails is set.
    std::optional<double> total;
};

class ExpenseReader : public ::testing::TestWithParam<ExpenseCase> {};

TEST_P(ExpenseReader, ChecksKindsEvenOfKeysItDrops) {
    const Json input = Json::parse(GetParam().json);
    if (GetParam().fails) {
        EXPECT_THROW(ExpenseModel::fromJson(input), std::exception) << GetParam().json;
        return;
    }
    EXPECT_EQ(ExpenseModel::fromJson(input).finalTotal, GetParam().total) << GetParam().json;
}

// Amounts are lenient: "abc" as final_total gives no total, and even a list as tax_amount passes.
// Ids are strict, so "8" is refused where 8 is accepted. transaction_for must not be a list, nor
// transaction_date a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpenseReader,
    ::testing::Values(ExpenseCase{R"({"final_total":"150.50"})", false, 150.5},
                      ExpenseCase{R"({"final_total":150})", false, 150.0},
                      ExpenseCase{R"({"final_total":"abc"})", false, std::nullopt},
                      ExpenseCase{R"({"total_before_tax":"abc","tax_amount":[1]})", false, std::nullopt},
                      ExpenseCase{R"({"business_id":"1"})", true, std::nullopt},
                      ExpenseCase{R"({"id":"8"})", true, std::nullopt},
                      ExpenseCase{R"({"transaction_for":[1]})", true, std::nullopt},
                      ExpenseCase{R"({"transaction_date":20240501})", true, std::nullopt},
                      ExpenseCase{R"({"expense_category_id":"4"})", true, std::nullopt}));
