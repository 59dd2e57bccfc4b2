#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Percent-encoding of texts sent in forms and query strings. Letters and
// digits always stay; the caller names the other characters that stay.
// Every other byte of the UTF-8 text becomes "%XX" (upper-case hex), so "+",
// "&", "=" and "%" in a value arrive intact.
namespace PercentEncoding {

// The unreserved marks of RFC 3986; what a form body keeps.
inline constexpr std::string_view unreservedMarks = "-._~";

std::string encode(std::string_view text, std::string_view keptMarks = unreservedMarks);

// An application/x-www-form-urlencoded body: "name=value" pairs in the given
// order, joined by "&", names and values encoded fully.
std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields);

} // namespace PercentEncoding
