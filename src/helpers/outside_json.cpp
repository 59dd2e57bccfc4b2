#include "helpers/outside_json.h"

#include <string>

namespace JsonUtil {

namespace {

// The byte (counted from 1) that opens a level past the limit, 0 when none does.
size_t tooDeepAt(std::string_view text) {
    // Only brackets outside strings count; a string's escapes may hide a quote.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > outsideDepthLimit)
                return i + 1;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return 0;
}

} // namespace

bool nestsDeeperThanLimit(std::string_view text) {
    return tooDeepAt(text) != 0;
}

Json parseOutside(std::string_view text) {
    if (const size_t at = tooDeepAt(text))
        throw Json::parse_error::create(
            101, at, "nesting deeper than " + std::to_string(outsideDepthLimit) + " levels", nullptr);
    return Json::parse(text);
}

Json parseOutsideOrDiscard(std::string_view text) {
    if (nestsDeeperThanLimit(text))
        return Json(Json::value_t::discarded);
    return Json::parse(text, nullptr, false);
}

} // namespace JsonUtil
