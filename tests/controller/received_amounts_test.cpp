/*
 * Checks how ReceivedAmounts::fill works out amountReceived for the payments of a sell, using a
 * table of inputs and expected values. Each case is wrapped under "sells", filled and compared
 * payment by payment, and then the fill is undone to show that the rest of the payload came back
 * unchanged.
 */
#include "controller/received_amounts.h"

#include <gtest/gtest.h>

namespace {

struct ReceivedCase {
    const char* name;
    Json sells;
    std::vector<Json> expected; // each payment's amountReceived
};

class ReceivedAmountsTest : public testing::TestWithParam<ReceivedCase> {};

} // namespace

TEST_P(ReceivedAmountsTest, FillsWhatTheReceiptSums) {
    const ReceivedCase& c = GetParam();
    const Json payload{{"sells", c.sells}};
    const Json filled = ReceivedAmounts::fill(payload);
    const Json& payments = filled["sells"]["payments"];
    ASSERT_EQ(payments.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i)
        EXPECT_EQ(payments[i]["amountReceived"], c.expected[i]) << c.name << " payment " << i;
    // Nothing but amountReceived is added.
    Json stripped = filled;
    // A key the input had gets its old value back, null included, since contains() is true for a
    // null value; a key that fill added is erased.
    for (size_t i = 0; i < c.expected.size(); ++i) {
        const Json& before = payload["sells"]["payments"][i];
        if (before.contains("amountReceived"))
            stripped["sells"]["payments"][i]["amountReceived"] = before["amountReceived"];
        else
            stripped["sells"]["payments"][i].erase("amountReceived");
    }
    EXPECT_EQ(stripped, payload) << c.name;
}

// In the stored cash case the change of 2.5 is added to the cash amount 7.5, giving 10.0, while
// the card payment keeps its own 10.0. Tests are named by index because gtest names cannot hold
// the spaces in the case texts.
INSTANTIATE_TEST_SUITE_P(
    Payments, ReceivedAmountsTest,
    testing::Values(
        ReceivedCase{
            "cash and card paid at checkout",
            {{"change_return", 0},
             {"payments", {{{"amount", 20.0}, {"method", "cash"}}, {{"amount", 17.5}, {"method", "card"}}}}},
            {20.0, 17.5}},
        ReceivedCase{"tendered cash keeps what the cashier took",
                     {{"payments", {{{"amount", 37.5}, {"amountReceived", 100.0}, {"method", "cash"}}}}},
                     {100.0}},
        ReceivedCase{
            "stored cash sale: its change goes back on the cash",
            {{"change_return", 2.5},
             {"payments", {{{"amount", 10.0}, {"method", "card"}}, {{"amount", 7.5}, {"method", "cash"}}}}},
            {10.0, 10.0}},
        ReceivedCase{
            "null amount received and text amounts",
            {{"change_return", "0"},
             {"payments", {{{"amount", "12.50"}, {"amountReceived", nullptr}, {"method", "custom_pay_1"}}}}},
            {12.5}}),
    [](const testing::TestParamInfo<ReceivedCase>& info) { return "case" + std::to_string(info.index); });

// Absent or null payments, and even an array as payload, must come back equal, with no key added.
TEST(ReceivedAmounts, LeavesPayloadsWithoutPaymentsAsTheyAre) {
    for (const Json& payload : {Json::object(), Json{{"sells", {{"payments", nullptr}}}},
                                Json{{"sells", {{"invoice_no", "W1"}}}}, Json::array()})
        EXPECT_EQ(ReceivedAmounts::fill(payload), payload);
}
