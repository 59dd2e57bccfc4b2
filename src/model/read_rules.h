#pragma once

#include "helpers/date_time.h"
#include "helpers/json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one set of rules by which records, rows and answers are read. "Absent"
// means the key is missing or holds null. A rule that refuses a value throws
// JsonKindError with a message naming the key. Where the server is loose
// about kinds, a value is read through its text form, and which spellings of
// a number count differs from rule to rule; each is named for what it takes.
namespace ReadRules {

// --- Present or absent -----------------------------------------------------

// The key's value, or nullptr when absent; a value that is no object throws.
const Json* present(const Json& object, const char* key);
// The same, but a value that is no object gives nullptr.
const Json* presentIfObject(const Json& value, const char* key);
// The key's value as stored (null kept), or null when the key is missing or
// the value is no object.
Json valueOrNull(const Json& map, const char* key);

// --- Kinds -----------------------------------------------------------------

// Throws: the key holds a value of another kind than wanted ("a text").
[[noreturn]] void wrongKind(const char* key, const Json& value, const char* wanted);

// The key's value of the kind; a missing key (null is kept by require alone),
// another kind or a value that is no object throws.
const Json& require(const Json& object, const char* key);
long long requireInt(const Json& object, const char* key);
double requireNumber(const Json& object, const char* key);
std::string requireString(const Json& object, const char* key);

// Absent (or a value that is no object) leaves it empty; another kind throws.
std::optional<long long> optInt(const Json& object, const char* key);
std::optional<double> optNumber(const Json& object, const char* key);
std::optional<std::string> optString(const Json& object, const char* key);

// Absent leaves it empty; another kind, or a value that is no object, throws.
std::optional<bool> optBool(const Json& object, const char* key);
std::optional<Json> optObject(const Json& object, const char* key);

// A list of JSON objects copied as they are; absent gives an empty list.
std::vector<Json> objectList(const Json& object, const char* key);

// Absent gives the fallback; otherwise the value must be of the kind.
std::string textOr(const Json& object, const char* key, const std::string& fallback);
long long intOr(const Json& object, const char* key, long long fallback);
std::string textOrEmpty(const Json& object, const char* key);
// A whole or real number as a real; absent gives 0.
double numberOrZero(const Json& object, const char* key);

// --- Text form -------------------------------------------------------------

// The value's standard text: an integer in decimal, a real in its shortest
// form with at least one decimal ("5.0", "NaN", "Infinity"), text unchanged,
// "true"/"false", other values as JSON; an absent value gives "null".
std::string textForm(const Json* value);
inline std::string textForm(const Json& object, const char* key) {
    return textForm(present(object, key));
}

// --- Numbers in text -------------------------------------------------------
// Each gives nothing when the text is not a number of its kind.

// Decimal digits with an optional sign ("+-5" reads as -5), nothing else; a
// value beyond 64 bits is none.
std::optional<long long> wholeNumber(std::string_view text);
// The same with blanks (" \t\n\r\f\v") around it allowed.
std::optional<long long> trimmedWholeNumber(std::string_view text);
// What textForm writes for a number, read back: decimal notation with an
// optional fraction and exponent, "NaN", "Infinity", "-Infinity"; blanks
// around it allowed. Beyond the range of a real it gives the infinity or 0
// it tends to.
std::optional<double> textFormNumber(std::string_view text);
// Any C-locale number: decimal notation, and "inf", "nan", "infinity" in any
// case; blanks (" \t\n\r") around it allowed, no hex, no separators; beyond
// the range of a real it is none.
std::optional<double> lenientNumber(std::string_view text);

// --- Numbers in values and under a key -------------------------------------
// The value's text form read by one of the rules above.

// An integer as itself, a text read by wholeNumber; anything else (a real,
// null, a value beyond 64 bits) none.
std::optional<long long> wholeNumberOf(const Json& value);

// A record's id as a server gives it: a JSON integer from 1 to the largest
// signed 64-bit value. Anything else (text, a real, 0, a negative number, a
// number read only as unsigned) is none: it names no record.
std::optional<long long> serverId(const Json& value);

// Absent, or a text form that is no number of the kind, throws.
long long requireWholeNumber(const Json& object, const char* key);
double requireLenientNumber(const Json& object, const char* key);
double requireTextFormNumber(const Json& object, const char* key);
// Absent leaves it empty; a text form that is no number throws.
std::optional<double> optTextFormNumber(const Json& object, const char* key);
// Absent or no number leaves it empty.
std::optional<double> textFormNumberOrNone(const Json& object, const char* key);
std::optional<double> lenientNumberOrNone(const Json& object, const char* key);
// Absent or no whole number gives 0.
long long wholeNumberOrZero(const Json& object, const char* key);

// --- Flags -----------------------------------------------------------------

// True only when the value equals the number 1 (1 or 1.0; not true or "1").
bool flag(const Json& object, const char* key);
// A JSON boolean as 1 or 0 for a column; anything else throws.
long long booleanColumn(const Json& object, const char* key);

// --- Dates -----------------------------------------------------------------

// Text in ISO-8601 form (T or blank, fraction and zone optional), parsed:
// absent, another kind or unreadable text throws.
DateTime dateTime(const Json& object, const char* key);
// As dateTime, but absent leaves it empty.
std::optional<DateTime> optDateTime(const Json& object, const char* key);
// As optDateTime, but unreadable text leaves it empty too (a value that is
// not text still throws).
std::optional<DateTime> dateTimeOrNone(const Json& object, const char* key);
// Written back: ISO-8601 text or null.
Json dateOrNull(const std::optional<DateTime>& value);

// Text read as a decimal number, the way the cashier's fields and the cart
// are read: plain C-locale notation (optional sign, digits, point, exponent)
// with blanks around it. Hex ("0x10"), group or comma separators ("1,500",
// "12,5"), "inf", "nan" and values beyond a double are no number, since a
// sale cannot carry them as JSON.
std::optional<double> decimalNumber(std::string_view text);
// Text that holds something yet no decimal number ("1,500", "12.5.0"):
// read as 0 it would pass for a field left empty.
bool isUnreadableNumber(std::string_view text);
// The key's text form read as a decimal number; absent or no number leaves it empty.
std::optional<double> decimalNumberOrNone(const Json& object, const char* key);

} // namespace ReadRules
