/*
 * Feeds the same texts to both outside parsers. Accepted text must give what Json::parse gives;
 * refused text must throw a parse_error from parseOutside and yield a discarded value from
 * parseOutsideOrDiscard.
 */
#include "helpers/outside_json.h"

#include <gtest/gtest.h>

namespace {
std::string nestedArrays(int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}
} // namespace

TEST(OutsideJson, NestingPastTheLimitIsRefusedBeforeAnythingIsBuilt) {
    std::string objects = "1";
    // The loop runs from 0 through the limit, so the bare 1 is wrapped outsideDepthLimit + 1
    // times.
    for (int i = 0; i <= JsonUtil::outsideDepthLimit; ++i)
        objects = "{\"a\":" + objects + "}";
    const std::string brackets(600, '[');
    // Brackets count only outside strings. In the last case the string is one escaped backslash,
    // so its next quote closes it and the arrays after it count: the outer one plus
    // outsideDepthLimit is one too deep.
    const struct {
        const char* name;
        std::string text;
        bool accepted;
    } cases[] = {
        {"at the limit", nestedArrays(JsonUtil::outsideDepthLimit), true},
        {"one past it", nestedArrays(JsonUtil::outsideDepthLimit + 1), false},
        {"objects one past it", objects, false},
        {"a hundred thousand deep", "{\"data\":" + nestedArrays(100000) + ",\"x\":1}", false},
        {"brackets inside a text", "[\"" + brackets + "\"]", true},
        {"after an escaped quote", "[\"\\\"" + brackets + "\"]", true},
        {"after an escaped backslash", "[\"\\\\\"," + nestedArrays(JsonUtil::outsideDepthLimit) + "]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.accepted) {
            EXPECT_EQ(JsonUtil::parseOutside(c.text), Json::parse(c.text));
            EXPECT_FALSE(JsonUtil::parseOutsideOrDiscard(c.text).is_discarded());
            continue;
        }
        try {
            JsonUtil::parseOutside(c.text);
            ADD_FAILURE() << "refused text was parsed";
        } catch (const Json::parse_error& e) {
            // Id 101 is the library's syntax error, so handlers for malformed text also catch a
            // depth refusal.
            EXPECT_EQ(std::string(e.what()).rfind("[json.exception.parse_error.101]", 0), 0u) << e.what();
        }
        EXPECT_TRUE(JsonUtil::parseOutsideOrDiscard(c.text).is_discarded());
    }
    EXPECT_THROW(JsonUtil::parseOutside("[1,"), Json::parse_error) << "malformed text fails as before";
    EXPECT_TRUE(JsonUtil::parseOutsideOrDiscard("[1,").is_discarded());
}
