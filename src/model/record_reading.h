#pragma once

#include "helpers/date_time.h"
#include "helpers/json.h"

#include <optional>
#include <string>
#include <string_view>

// Reading rules shared by the records beyond the strict kind checks of
// JsonUtil. "Absent" is a missing key or null.
namespace RecordReading {

// A whole number in decimal (optional sign), nothing else; none when the text
// does not parse or does not fit.
std::optional<long long> parseWholeNumber(std::string_view text);

// A number (whole or real) as a real; absent gives 0; another kind throws.
double amount(const Json& map, const char* key);

// The value's text form parsed as a whole number: a whole number as itself,
// a text parsed; absent, empty, any other kind or unparsable gives 0.
long long lenientWholeNumber(const Json& map, const char* key);

// A text or absent; absent gives the empty text; another kind throws.
std::string textOrEmpty(const Json& map, const char* key);

// A date and time given as text (T or blank, fraction optional): absent or
// unparsable gives none; a value that is not text throws.
std::optional<DateTime> optionalDateTime(const Json& map, const char* key);

// A JSON boolean as 1 or 0 for a column; anything else throws.
long long booleanColumn(const Json& map, const char* key);

// The value under key, or null when the key is missing.
Json valueOrNull(const Json& map, const char* key);

} // namespace RecordReading
