#pragma once

#include <string>
#include <string_view>

// Names that may be written in Arabic are kept as base64 (standard alphabet,
// padded) of their UTF-8 bytes, in the SQL Server store and in the products'
// custom field 1.
namespace Base64Text {

// Strict decoding: throws std::runtime_error on text that is not padded
// base64 or on bytes that are not valid UTF-8 (a lenient decoder would turn a
// damaged name into other text without a word).
std::string fromBase64(std::string_view text);

} // namespace Base64Text
