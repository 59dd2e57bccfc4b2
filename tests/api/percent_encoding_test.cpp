/*
 * Checks percent-encoding of single values, byte by byte over UTF-8, and the joining of encoded
 * fields into a form body.
 */
#include "api/percent_encoding.h"

#include <gtest/gtest.h>

TEST(PercentEncodingTest, EveryByteOutsideTheKeptSetIsEscaped) {
    // The last case passes its length, 2, because a string built from the bare literal would end
    // at the NUL byte.
    const std::pair<std::string, std::string> cases[] = {
        {"abcXYZ019", "abcXYZ019"},           {"-._~", "-._~"},
        {"p+a&s=s%w", "p%2Ba%26s%3Ds%25w"},   {"a b/c?d#e", "a%20b%2Fc%3Fd%23e"},
        {"!*'()", "%21%2A%27%28%29"},         {"قطر", "%D9%82%D8%B7%D8%B1"},
        {std::string("\0\x7f", 2), "%00%7F"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(PercentEncoding::encode(in), out) << in;
    EXPECT_EQ(PercentEncoding::encode("a!b*(c)", "-_.!~*'()"), "a!b*(c)") << "callers choose the kept marks";
}

TEST(PercentEncodingTest, FormBodyKeepsFieldOrder) {
    EXPECT_EQ(
        PercentEncoding::formBody({{"username", "ali"}, {"password", "p+&=%"}, {"grant_type", "password"}}),
        "username=ali&password=p%2B%26%3D%25&grant_type=password");
    EXPECT_EQ(PercentEncoding::formBody({}), "");
}
