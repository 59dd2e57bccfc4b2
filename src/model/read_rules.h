#pragma once

#include "helpers/date_time.h"
#include "helpers/json.h"

#include <optional>
#include <string>
#include <string_view>

// The reading and writing rules the server's records share. "Absent" means
// the key is missing or holds null; a rule that fails throws JsonKindError.
namespace ReadRules {

// The value of the key, or nullptr when absent.
const Json* present(const Json& object, const char* key);

// Throws: the key holds a value of another kind than wanted ("a text").
[[noreturn]] void wrongKind(const char* key, const Json& value, const char* wanted);

// The value's standard text: an integer in decimal, a real in its shortest
// form with at least one decimal ("5.0"), text unchanged, "true"/"false",
// other values as JSON; an absent value gives "null".
std::string textForm(const Json* value);
inline std::string textForm(const Json& object, const char* key) {
    return textForm(present(object, key));
}

// Whole text as a number (blanks around it allowed); nullopt when it is not one.
std::optional<double> parseDouble(std::string_view text);
std::optional<long long> parseInt(std::string_view text);

// Text in ISO-8601 form, parsed: absent, another kind or unparsable text fails.
DateTime dateTime(const Json& object, const char* key);
// As dateTime, but absent leaves it empty.
std::optional<DateTime> optDateTime(const Json& object, const char* key);

// Absent gives the fallback; otherwise the value must be of the kind.
std::string textOr(const Json& object, const char* key, const std::string& fallback);
long long intOr(const Json& object, const char* key, long long fallback);

// The text form parsed as a real number; absent or text that does not parse fails.
double realText(const Json& object, const char* key);
// The text form parsed as a real number: absent leaves it empty, text that
// does not parse fails.
std::optional<double> optRealStrict(const Json& object, const char* key);
// The text form parsed as a real number: absent or unparsable leaves it empty.
std::optional<double> optRealLenient(const Json& object, const char* key);

// Absent leaves it empty; otherwise the value must be of the kind.
std::optional<bool> optBool(const Json& object, const char* key);
std::optional<Json> optObject(const Json& object, const char* key);

// A list of JSON objects copied as they are; absent gives an empty list.
std::vector<Json> objectList(const Json& object, const char* key);

// Writers: ISO-8601 text or null.
Json dateOrNull(const std::optional<DateTime>& value);

// Text read as a decimal number, the way the cashier's fields and the cart
// are read: plain C-locale notation (optional sign, digits, point, exponent)
// with blanks around it. Hex ("0x10"), group or comma separators ("1,500",
// "12,5"), "inf", "nan" and values beyond a double are no number, since a
// sale cannot carry them as JSON.
std::optional<double> decimalNumber(std::string_view text);

} // namespace ReadRules
