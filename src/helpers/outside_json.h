#pragma once

#include "helpers/json.h"

#include <functional>
#include <string>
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

// Reads an outside object whose `listKey` holds a long list, handing each
// element of that list to `onElement` as soon as it is complete, so a large
// answer is never held as one tree. Other members are read and dropped.
// Malformed or too deep text throws exactly as parseOutside does. Returns
// false, having handed nothing on or only elements the caller must drop, when
// the text is not an object with the key once and holding a list: the caller
// then reads it whole. Something `onElement` throws is thrown once the whole
// text has proved well formed (a malformed text's parse error comes first),
// and no element is handed on after it.
bool streamOutsideList(std::string_view text, const std::string& listKey,
                       const std::function<void(Json&)>& onElement);

} // namespace JsonUtil
