/*
 * Checks the query builder: values are encoded on their own, pairs are joined in the order they
 * were added, and the result is put after a path.
 */
#include "api/query_string.h"

#include <gtest/gtest.h>

TEST(QueryStringTest, ValuesAreEncodedAsUriComponents) {
    const std::pair<std::string, std::string> cases[] = {
        {"a/b", "a%2Fb"},
        {"a+b", "a%2Bb"},
        {"ali baba", "ali%20baba"},
        {"-_.!~*'()", "-_.!~*'()"},
        {"x&y=z%?#", "x%26y%3Dz%25%3F%23"},
        {"شاي كرك", "%D8%B4%D8%A7%D9%8A%20%D9%83%D8%B1%D9%83"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(QueryString::encode(in), out) << in;
}

TEST(QueryStringTest, PairsKeepTheirOrderAndEmptyValuesStay) {
    // Numbers and texts can be mixed in one chain. A query without pairs leaves the path bare,
    // with no question mark.
    QueryString q;
    q.add("per_page", -1).add("page", 1).add("name", "").add("type", "a b");
    EXPECT_EQ(q.text(), "per_page=-1&page=1&name=&type=a%20b");
    EXPECT_EQ(q.after("/x"), "/x?per_page=-1&page=1&name=&type=a%20b");
    EXPECT_EQ(QueryString().after("/x"), "/x");
}
