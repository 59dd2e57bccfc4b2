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

TEST(StrictReaders, RejectAbsentAndWrongKinds) {
    const Json o = Json::parse(R"({"i":1,"d":1.5,"s":"x","n":null,"flag1":1,"flag2":true,"flag3":1.0})");
    EXPECT_EQ(JsonUtil::requireInt(o, "i"), 1);
    EXPECT_THROW(JsonUtil::requireInt(o, "d"), JsonKindError);
    EXPECT_THROW(JsonUtil::requireInt(o, "missing"), JsonKindError);
    EXPECT_THROW(JsonUtil::requireString(o, "i"), JsonKindError);
    EXPECT_EQ(JsonUtil::requireNumber(o, "i"), 1.0);
    EXPECT_FALSE(JsonUtil::optInt(o, "n").has_value());
    EXPECT_THROW(JsonUtil::optString(o, "i"), JsonKindError);
    EXPECT_TRUE(JsonUtil::flag(o, "flag1"));
    EXPECT_FALSE(JsonUtil::flag(o, "flag2"));
    EXPECT_TRUE(JsonUtil::flag(o, "flag3"));
    EXPECT_EQ(JsonUtil::exceptionText(std::runtime_error("boom")), "Exception: boom");
}
