/*
 * Checks how a register report in JSON becomes a RegisterModel and how that model is written out
 * again. One test takes a full report through fromJson and then toJson, and another reads an empty
 * object to pin the defaults. Two tables of small cases follow: one calls the breakdown parser
 * directly, the other sends a report with a single key through fromJson to separate values that
 * throw from values that are tolerated. The tests share no state.
 */
#include "model/register_model.h"

#include <gtest/gtest.h>

namespace {
// Collects the keys in iteration order, so comparing the result with a list checks the order of
// the output as well as its content.
std::vector<std::string> keysIn(const Json& j) {
    std::vector<std::string> out;
    for (auto it = j.begin(); it != j.end(); ++it)
        out.push_back(it.key());
    return out;
}
} // namespace

TEST(RegisterModel, NetTotalsFromAReportWithCommaAmountsAndABreakdown) {
    // Mixes the forms an amount can take: text with thousands commas, plain numbers and text that
    // is no number. The supplier, brand and service keys are left out on purpose, so the same
    // report also shows what absent keys give.
    const Json report = Json::parse(R"({
        "running_order": false,
        "open_date": "2024-05-01 08:00:00",
        "closed_date": null,
        "name": "Main Shop",
        "username": "omar",
        "user_type": "user",
        "opening_balance": "1,000.00",
        "total_cash_sales": "1,250.00",
        "total_cash_refund": "50.00",
        "total_card_sales": 300,
        "total_online_sales": "15.50",
        "credit_sale": "0.0000",
        "credit_received": "20",
        "total_sale": "1,565.50",
        "total_expense": 30,
        "expense_by_cash": "n/a",
        "expected_cash_in_hand": "2,170.00",
        "total_refund": "50",
        "online_sales_breakdown": [{"Talabat": "0.00", "Snoonu": "15.50"}, "skipped", {"Card": 0}],
        "product_details": [{"name": "Tea", "quantity": 3}],
        "transaction_details": {"cash": 3}
    })");
    const RegisterModel r = RegisterModel::fromJson(report);
    // The refund is taken off while reading: 1,250.00 less 50.00 is 1200.
    EXPECT_EQ(r.totalCashSales, 1200.0);
    // The report holds no card refund, so the 300 stands as it came.
    EXPECT_EQ(r.totalCardSales, 300.0);
    EXPECT_EQ(r.expectedCashInHand, 2170.0);
    EXPECT_EQ(r.openingBalance, 1000.0);
    EXPECT_EQ(r.totalSale, 1565.5);
    EXPECT_EQ(r.creditSale, 0.0);
    EXPECT_EQ(r.creditReceived, 20.0);
    // Read from "total_expense"; the model writes it back under the shorter key "expense".
    EXPECT_EQ(r.expense, 30.0);
    EXPECT_FALSE(r.expenseByCash.has_value()) << "an unreadable number is none, not a failure";
    // Compares the optional with false, which an empty optional would not equal, so this proves
    // the flag was read.
    EXPECT_EQ(r.runningOrder, false);
    EXPECT_EQ(r.openDate->toIso8601(), "2024-05-01T08:00:00.000");
    EXPECT_FALSE(r.closedDate.has_value());
    ASSERT_TRUE(r.onlineSalesBreakdown.has_value());
    // One entry is left of three: the first loses its zero Talabat amount, the text "skipped" is
    // no object, and the last holds nothing but a zero.
    ASSERT_EQ(r.onlineSalesBreakdown->size(), 1u);
    EXPECT_EQ(r.onlineSalesBreakdown->at(0), (RegisterModel::LabelAmounts{{"Snoonu", 15.5}}));
    ASSERT_EQ(r.productDetails->size(), 1u);
    // The report has no brand list, yet the model holds an empty one, so it can be dereferenced
    // here.
    EXPECT_TRUE(r.productDetailsByBrand->empty());
    EXPECT_EQ(*r.transactionDetails, (Json{{"cash", 3}}));

    const Json out = r.toJson();
    // The order is part of the check. The cash refund and "credit_received" are read but not
    // written, while keys without a value, such as "supplier_payment", still appear.
    EXPECT_EQ(keysIn(out), (std::vector<std::string>{"running_order",
                                                     "open_date",
                                                     "closed_date",
                                                     "name",
                                                     "username",
                                                     "user_type",
                                                     "opening_balance",
                                                     "total_cash_sales",
                                                     "total_card_sales",
                                                     "total_online_sales",
                                                     "credit_sale",
                                                     "total_sale",
                                                     "supplier_payment",
                                                     "supplier_payment_by_cash",
                                                     "expense",
                                                     "expense_by_cash",
                                                     "expected_cash_in_hand",
                                                     "online_sales_breakdown",
                                                     "product_details",
                                                     "product_details_by_brand",
                                                     "types_of_service_details",
                                                     "transaction_details",
                                                     "total_refund"}));
    EXPECT_EQ(out["total_cash_sales"], 1200.0) << "the net total under the sales key";
    EXPECT_EQ(out["expense"], 30.0);
    // The date is written in ISO form with milliseconds, not in the form the report used.
    EXPECT_EQ(out["open_date"], "2024-05-01T08:00:00.000");
    EXPECT_EQ(out["online_sales_breakdown"], Json::parse(R"([{"Snoonu":15.5}])"));
    EXPECT_TRUE(out["supplier_payment"].is_null());
}

// Pins the difference between defaults: the three totals asserted first fall back to zero, while
// the optional amounts stay empty so that "not reported" can be told from 0.
TEST(RegisterModel, AnEmptyReportHasZeroTotalsAndNoOtherNumbers) {
    const RegisterModel r = RegisterModel::fromJson(Json::object());
    EXPECT_EQ(r.totalCashSales, 0.0);
    EXPECT_EQ(r.totalCardSales, 0.0);
    EXPECT_EQ(r.expectedCashInHand, 0.0);
    for (const auto* n :
         {&r.openingBalance, &r.totalOnlineSales, &r.creditSale, &r.creditReceived, &r.totalSale,
          &r.supplierPayment, &r.supplierPaymentByCash, &r.expense, &r.expenseByCash, &r.totalRefund})
        EXPECT_FALSE(n->has_value());
    EXPECT_FALSE(r.runningOrder.has_value());
    // An absent breakdown is none, whereas absent product details become an empty list and absent
    // transaction details an empty object.
    EXPECT_FALSE(r.onlineSalesBreakdown.has_value());
    EXPECT_TRUE(r.productDetails.has_value() && r.productDetails->empty());
    EXPECT_EQ(r.transactionDetails, Json::object());
}

struct BreakdownCase {
    const char* json;
    // None means that no amount was left; the parser does not return an empty list for that.
    std::optional<std::vector<RegisterModel::LabelAmounts>> expected;
};

class RegisterBreakdown : public ::testing::TestWithParam<BreakdownCase> {};

TEST_P(RegisterBreakdown, KeepsOnlyNonZeroAmounts) {
    // Kept in a named variable because the parser takes a pointer to the value.
    const Json value = Json::parse(GetParam().json);
    EXPECT_EQ(RegisterModel::_parseOnlineSalesBreakdown(&value), GetParam().expected) << GetParam().json;
}

// Text around a number is dropped, so "QR 1,234.50" gives 1234.5, and a minus sign is kept, so "-5
// QR" gives -5 and counts as non-zero. Zeros, words and null leave nothing behind. An object in
// place of the list gives none rather than an exception.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterBreakdown,
    ::testing::Values(BreakdownCase{R"([{"A":"0.00","B":"15.50"}])",
                                    std::vector<RegisterModel::LabelAmounts>{{{"B", 15.5}}}},
                      BreakdownCase{R"([{"A":"0.00","B":0}])", std::nullopt},
                      BreakdownCase{R"([{"A":"QR 1,234.50"}])",
                                    std::vector<RegisterModel::LabelAmounts>{{{"A", 1234.5}}}},
                      BreakdownCase{R"([{"A":"-5 QR"},{"B":2}])",
                                    std::vector<RegisterModel::LabelAmounts>{{{"A", -5.0}}, {{"B", 2.0}}}},
                      BreakdownCase{R"([{"A":"none","B":null}])", std::nullopt},
                      BreakdownCase{R"({"A":5})", std::nullopt}, BreakdownCase{R"([])", std::nullopt},
                      BreakdownCase{R"(null)", std::nullopt}));

struct RegisterFailure {
    const char* key;
    // JSON text, so that a case can tell the number 5 from the string "5" and from null.
    const char* json;
    bool fails;
};

class RegisterKinds : public ::testing::TestWithParam<RegisterFailure> {};

TEST_P(RegisterKinds, WrongKindsFailNumbersNever) {
    // The report has this one key. An empty report reads without throwing, so an exception here
    // comes from the value under test.
    const Json report = Json{{GetParam().key, Json::parse(GetParam().json)}};
    if (GetParam().fails)
        EXPECT_THROW(RegisterModel::fromJson(report), std::exception);
    else
        EXPECT_NO_THROW(RegisterModel::fromJson(report));
}

// Null is accepted for a date, but empty or unreadable text is not. The flag takes a real boolean
// and refuses 1, and list elements must be objects. Amounts are the tolerant kind: even an object
// or true in their place does not throw.
INSTANTIATE_TEST_SUITE_P(Cases, RegisterKinds,
                         ::testing::Values(RegisterFailure{"open_date", R"("")", true},
                                           RegisterFailure{"open_date", R"("soon")", true},
                                           RegisterFailure{"open_date", "null", false},
                                           RegisterFailure{"closed_date", "5", true},
                                           RegisterFailure{"running_order", "1", true},
                                           RegisterFailure{"running_order", "true", false},
                                           RegisterFailure{"name", "5", true},
                                           RegisterFailure{"product_details", "[1]", true},
                                           RegisterFailure{"types_of_service_details", R"({"a":1})", true},
                                           RegisterFailure{"transaction_details", "[]", true},
                                           RegisterFailure{"total_cash_sales", R"({"a":1})", false},
                                           RegisterFailure{"opening_balance", "true", false}));
