#pragma once

#include "helpers/json.h"

#include <optional>
#include <string>
#include <string_view>

// The forgiving conversions that the record readers use where the server is
// loose about kinds: a value's text form, and numbers parsed from it (see
// also RecordReading).
namespace Lenient {

// The member's value, or nullptr when the key is missing or holds null.
const Json* present(const Json& object, const char* key);

// The standard text of a value: an integer in decimal, a real with at least
// one decimal ("5.0"), text unchanged, "true"/"false"; nullptr or null give
// "null".
std::string textForm(const Json* value);

// A decimal number (blanks around it allowed); nothing when the text is not one.
std::optional<double> number(std::string_view text);

// The text form of the key's value parsed as a whole number or as a decimal
// number; throw JsonKindError when the key is absent or the text is no number.
long long requireWhole(const Json& object, const char* key);
double requireDecimal(const Json& object, const char* key);

} // namespace Lenient
