#pragma once

#include "helpers/json.h"

#include <string_view>

namespace JsonUtil {

// How deep arrays and objects may nest in text from outside the program.
inline constexpr int outsideDepthLimit = 512;

// Parses text that came from outside the program (server answers, push
// messages, text read from SQL Server). Nesting deeper than the limit is
// refused before anything is built, since building and copying a deep value
// recurses and would overflow the stack; it throws Json::parse_error like any
// other malformed text.
Json parseOutside(std::string_view text);
// The same, giving a discarded value (is_discarded()) instead of throwing.
Json parseOutsideOrDiscard(std::string_view text);
// True when the text nests arrays and objects deeper than the limit.
bool nestsDeeperThanLimit(std::string_view text);

} // namespace JsonUtil
