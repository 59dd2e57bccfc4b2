#include "controller/sell_payload_builder.h"
#include "model/read_rules.h"
#include "controller/cart_line.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct DecimalCase {
    const char* text;
    std::optional<double> expected;
};

// Texts a cashier's field or a stored cart may hold, and what each reads as.
const DecimalCase kDecimalCases[] = {
    {"12.5", 12.5},
    {" 12.5 ", 12.5},
    {"\t7\n", 7.0},
    {"-3.25", -3.25},
    {"+4", 4.0},
    {".5", 0.5},
    {"5.", 5.0},
    {"1e3", 1000.0},
    {"0", 0.0},
    {"-0", -0.0},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"abc", std::nullopt},
    {"0x10", std::nullopt},
    {"1,500", std::nullopt},
    {"12,5", std::nullopt},
    {"inf", std::nullopt},
    {"-inf", std::nullopt},
    {"Infinity", std::nullopt},
    {"nan", std::nullopt},
    {"NaN", std::nullopt},
    {"1e400", std::nullopt},
    {"12 5", std::nullopt},
    {"+-3", std::nullopt},
    {"--3", std::nullopt},
    {"1e", std::nullopt},
    {".", std::nullopt},
    {"5%", std::nullopt},
    {"﷼ 5", std::nullopt},
};

} // namespace

TEST(DecimalNumberTest, ReadsFiniteCLocaleDecimalsOnly) {
    for (const DecimalCase& c : kDecimalCases) {
        const std::optional<double> read = ReadRules::decimalNumber(c.text);
        EXPECT_EQ(read, c.expected) << "'" << c.text << "'";
    }
}

// The payload routine reads the checkout's amounts and a line's discount
// through the same rule; what is no number counts 0, so a sale never carries
// infinity or NaN (which JSON cannot hold).
TEST(DecimalNumberTest, RoutineAmountsAndLineDiscountsUseIt) {
    for (const DecimalCase& c : kDecimalCases) {
        const double expected = c.expected.value_or(0);
        const Json checkout = {{"amountReceived", c.text}};
        EXPECT_EQ(SellPayloadBuilder::amount(checkout, "amountReceived"), expected) << "'" << c.text << "'";
        const Json line = {{"variationId", 1}, {"discount", c.text}};
        EXPECT_EQ(CartLine::fromJson(line).discount, expected) << "'" << c.text << "'";
    }
    // Numbers keep their value through their text form; absent counts 0.
    const Json checkout = Json::parse(R"({"change":2.5,"cardAmountReceived":40})");
    EXPECT_EQ(SellPayloadBuilder::amount(checkout, "change"), 2.5);
    EXPECT_EQ(SellPayloadBuilder::amount(checkout, "cardAmountReceived"), 40.0);
    EXPECT_EQ(SellPayloadBuilder::amount(checkout, "amountReceived"), 0.0);
    EXPECT_EQ(CartLine::fromJson(Json::parse(R"({"variationId":1,"discount":10.0})")).discount, 10.0);
}
