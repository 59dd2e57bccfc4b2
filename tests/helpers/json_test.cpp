/*
 * Pins how numbers become text: amounts with two decimals, whole reals that keep their ".0", and
 * parsed JSON that keeps its key order and tells 2.0 from 2.
 */
#include "helpers/json.h"

#include <gtest/gtest.h>

struct Fixed2Case {
    double value;
    const char* text;
};

class Fixed2Test : public ::testing::TestWithParam<Fixed2Case> {};

TEST_P(Fixed2Test, RoundsExactTiesAwayFromZero) {
    EXPECT_EQ(JsonUtil::fixed2(GetParam().value), GetParam().text);
}

// 0.125 is exact in binary, so it is a true tie and goes up to 0.13. 1.005 and 9.995 are stored
// slightly below their decimal form, so they round down. -0.001 rounds to zero and loses its sign.
INSTANTIATE_TEST_SUITE_P(Money, Fixed2Test,
                         ::testing::Values(Fixed2Case{0.125, "0.13"}, Fixed2Case{0.375, "0.38"},
                                           Fixed2Case{-0.125, "-0.13"}, Fixed2Case{2.5, "2.50"},
                                           Fixed2Case{12.5, "12.50"}, Fixed2Case{1.005, "1.00"},
                                           Fixed2Case{0.0, "0.00"}, Fixed2Case{-0.001, "0.00"},
                                           Fixed2Case{9.995, "9.99"}, Fixed2Case{99.999, "100.00"},
                                           Fixed2Case{1234567.891, "1234567.89"}));

TEST(NumberText, WholeRealsKeepTheirFraction) {
    EXPECT_EQ(JsonUtil::numberText(5.0), "5.0");
    EXPECT_EQ(JsonUtil::numberText(0.1), "0.1");
    EXPECT_EQ(JsonUtil::numberText(12.5), "12.5");
    EXPECT_EQ(JsonUtil::numberText(-3.0), "-3.0");
}

TEST(OrderedJson, KeepsKeyOrderAndRealKinds) {
    const Json parsed = Json::parse(R"({"b":2.0,"a":2,"c":[1.50]})");
    EXPECT_EQ(parsed.dump(), R"({"b":2.0,"a":2,"c":[1.5]})");
    EXPECT_TRUE(parsed["b"].is_number_float());
    EXPECT_TRUE(parsed["a"].is_number_integer());
}

TEST(ExceptionText, PrefixesTheMessage) {
    EXPECT_EQ(JsonUtil::exceptionText(std::runtime_error("boom")), "Exception: boom");
}
