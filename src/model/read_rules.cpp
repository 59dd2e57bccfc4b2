/*
 * Turns loosely typed JSON fields into typed values, or refuses them with a JsonKindError. The
 * shared lookups present, presentIfObject, valueOrNull and require differ in how they treat null,
 * a missing key and a value that is no object. Strict readers then check the JSON kind, while
 * loose ones go through textForm and hand the text to one of the number parsers. Those parsers see
 * text alone and report failure as an empty optional, so the caller chooses between throwing,
 * staying empty and giving 0. No state is kept between calls.
 */
#include "model/read_rules.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ReadRules {

namespace {
// blanks is a set of characters, not a sequence. The result is a view into the caller's text, so
// that text must outlive it; blank or empty text gives an empty view.
std::string_view trimmed(std::string_view s, const char* blanks) {
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value when present, of the kind the check allows; otherwise empty.
template <typename T, typename Check>
std::optional<T> optOfKind(const Json& object, const char* key, Check isKind, const char* wanted) {
    const Json* v = presentIfObject(object, key);
    if (!v)
        return std::nullopt;
    // isKind is a pointer to one of Json's own is_ checks. wrongKind never returns, so the get
    // below runs only on a value that passed.
    if (!(v->*isKind)())
        wrongKind(key, *v, wanted);
    return v->get<T>();
}
} // namespace

// --- Present or absent

const Json* present(const Json& object, const char* key) {
    // Refused before the lookup, because find on a non-object simply reports nothing and a
    // malformed record would look like one with the key absent.
    if (!object.is_object())
        throw JsonKindError(std::string("expected an object holding '") + key + "'");
    return presentIfObject(object, key);
}

const Json* presentIfObject(const Json& value, const char* key) {
    if (!value.is_object())
        return nullptr;
    const auto it = value.find(key);
    if (it == value.end() || it->is_null())
        return nullptr;
    // Points into value itself, so it is valid only while that object lives and is not changed.
    return &*it;
}

Json valueOrNull(const Json& map, const char* key) {
    const auto it = map.find(key);
    return it == map.end() ? Json(nullptr) : *it;
}

// --- Kinds

void wrongKind(const char* key, const Json& value, const char* wanted) {
    throw JsonKindError(std::string("key '") + key + "' is " + value.type_name() + ", not " + wanted);
}

const Json& require(const Json& object, const char* key) {
    if (!object.is_object())
        throw JsonKindError(std::string("expected an object holding '") + key + "'");
    const auto it = object.find(key);
    if (it == object.end())
        throw JsonKindError(std::string("missing required key '") + key + "'");
    // Null passes here; the typed readers below then refuse it in their own kind check, with a
    // message that names null as the kind found.
    return *it;
}

long long requireInt(const Json& object, const char* key) {
    const Json& v = require(object, key);
    if (!v.is_number_integer())
        wrongKind(key, v, "an integer");
    return v.get<long long>();
}

double requireNumber(const Json& object, const char* key) {
    const Json& v = require(object, key);
    if (!v.is_number())
        wrongKind(key, v, "a number");
    return v.get<double>();
}

std::string requireString(const Json& object, const char* key) {
    const Json& v = require(object, key);
    if (!v.is_string())
        wrongKind(key, v, "a text");
    return v.get<std::string>();
}

std::optional<long long> optInt(const Json& object, const char* key) {
    return optOfKind<long long>(object, key, &Json::is_number_integer, "an integer");
}

std::optional<double> optNumber(const Json& object, const char* key) {
    return optOfKind<double>(object, key, &Json::is_number, "a number");
}

std::optional<std::string> optString(const Json& object, const char* key) {
    return optOfKind<std::string>(object, key, &Json::is_string, "a text");
}

std::optional<bool> optBool(const Json& object, const char* key) {
    const Json* v = present(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        wrongKind(key, *v, "a bool");
    return v->get<bool>();
}

std::optional<Json> optObject(const Json& object, const char* key) {
    const Json* v = present(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_object())
        wrongKind(key, *v, "an object");
    return *v;
}

std::vector<Json> objectList(const Json& object, const char* key) {
    const Json* v = present(object, key);
    std::vector<Json> out;
    if (!v)
        return out;
    if (!v->is_array())
        wrongKind(key, *v, "a list");
    // One element of another kind, null included, refuses the whole list; nothing is skipped.
    for (const Json& element : *v) {
        if (!element.is_object())
            throw JsonKindError(std::string("an element of '") + key + "' is " + element.type_name() +
                                ", not an object");
        out.push_back(element);
    }
    return out;
}

std::string textOr(const Json& object, const char* key, const std::string& fallback) {
    return optString(object, key).value_or(fallback);
}

long long intOr(const Json& object, const char* key, long long fallback) {
    return optInt(object, key).value_or(fallback);
}

std::string textOrEmpty(const Json& object, const char* key) {
    return optString(object, key).value_or("");
}

double numberOrZero(const Json& object, const char* key) {
    return optNumber(object, key).value_or(0.0);
}

// --- Text form

std::string textForm(const Json* value) {
    if (!value || value->is_null())
        return "null";
    switch (value->type()) {
    case Json::value_t::string:
        // Taken directly, because dump would add quotes and escapes, and the number parsers would
        // then refuse a text such as "12".
        return value->get<std::string>();
    case Json::value_t::number_float:
        return JsonUtil::numberText(value->get<double>());
    default:
        return value->dump();
    }
}

// --- Numbers in text

std::optional<long long> wholeNumber(std::string_view text) {
    // from_chars takes a leading minus but no plus, so one plus is dropped: "+7" gives 7, while
    // "++7" still fails.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops without an error at the first character it cannot use, so the end is
    // checked too: "30.5" reads 30, stops at the point and is refused. A value beyond 64 bits is
    // reported through ec.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<long long> trimmedWholeNumber(std::string_view text) {
    return wholeNumber(trimmed(text, " \t\n\r\f\v"));
}

std::optional<double> textFormNumber(std::string_view text) {
    std::string_view s = trimmed(text, " \t\n\r\f\v");
    if (s == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    // The shape is checked by hand before any conversion, since from_chars alone would also take
    // "inf" and "nan" in any case. "-1.5e3" passes as a sign, two digits around the point and an
    // exponent of one digit.
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    if (s.substr(i) == "Infinity")
        return s[0] == '-' ? -std::numeric_limits<double>::infinity()
                           : std::numeric_limits<double>::infinity();
    // Decimal notation only: digits, an optional fraction and exponent.
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "-" do not.
    if (digits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    // from_chars: independent of the process locale, which Qt sets from the system.
    if (s[0] == '+')
        s.remove_prefix(1);
    double value = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        const bool negative = s[0] == '-';
        const bool tiny = s.find("e-") != std::string_view::npos || s.find("E-") != std::string_view::npos;
        const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return negative ? -magnitude : magnitude;
    }
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return std::nullopt;
    return value;
}

std::optional<double> lenientNumber(std::string_view text) {
    text = trimmed(text, " \t\n\r");
    // Only a single sign is allowed: once the plus is dropped, "+-5" is refused here, whereas
    // wholeNumber reads it as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    double out = 0;
    // from_chars itself takes "inf" and "nan" in any case, and reads no hex prefix: "0x10" stops
    // after the 0 and fails the end check.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return out;
}

// --- Numbers in values and under a key

std::optional<long long> wholeNumberOf(const Json& value) {
    // Going by the text form gives integers and texts one path: 42 and "42" both give 42, while
    // 42.0 becomes "42.0" and gives none.
    return wholeNumber(textForm(&value));
}

std::optional<long long> serverId(const Json& value) {
    // The parser reads every number without a sign as unsigned, so both
    // kinds are checked against the signed range.
    if (value.is_number_unsigned()) {
        // Compared as unsigned before the cast, since 9223372036854775808 does not fit a long long
        // and would turn negative; it gives none.
        const auto id = value.get<unsigned long long>();
        if (id >= 1 && id <= static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            return static_cast<long long>(id);
        return std::nullopt;
    }
    // Reached by integers stored as signed: negative ones from the parser, and those built in code
    // from a signed type.
    if (value.is_number_integer() && value.get<long long>() >= 1)
        return value.get<long long>();
    return std::nullopt;
}

long long requireWholeNumber(const Json& object, const char* key) {
    // An absent key, or a value that is no object, comes out as the text "null", which is no whole
    // number, so the one throw below covers absence and bad text alike.
    const std::string text = textForm(presentIfObject(object, key));
    if (const auto value = wholeNumber(text))
        return *value;
    throw JsonKindError(std::string("key '") + key + "' is not a whole number: " + text);
}

double requireLenientNumber(const Json& object, const char* key) {
    const std::string text = textForm(presentIfObject(object, key));
    if (const auto value = lenientNumber(text))
        return *value;
    throw JsonKindError(std::string("key '") + key + "' is not a number: " + text);
}

double requireTextFormNumber(const Json& object, const char* key) {
    const std::string text = textForm(object, key);
    const auto parsed = textFormNumber(text);
    if (!parsed)
        throw JsonKindError(std::string("key '") + key + "' is no number: " + text);
    return *parsed;
}

std::optional<double> optTextFormNumber(const Json& object, const char* key) {
    if (!present(object, key))
        return std::nullopt;
    return requireTextFormNumber(object, key);
}

std::optional<double> textFormNumberOrNone(const Json& object, const char* key) {
    const Json* v = present(object, key);
    if (!v)
        return std::nullopt;
    return textFormNumber(textForm(v));
}

std::optional<double> lenientNumberOrNone(const Json& object, const char* key) {
    const Json* v = presentIfObject(object, key);
    if (!v)
        return std::nullopt;
    return lenientNumber(textForm(v));
}

long long wholeNumberOrZero(const Json& object, const char* key) {
    // A missing key becomes null, whose text form "null" does not parse, so it ends as 0 just as
    // unreadable text does; a stored 0 cannot be told from either.
    return wholeNumberOf(valueOrNull(object, key)).value_or(0);
}

// --- Flags

bool flag(const Json& object, const char* key) {
    const Json* v = presentIfObject(object, key);
    // is_number excludes booleans, so a stored true gives false here; null does not get this far,
    // as presentIfObject drops it.
    return v && v->is_number() && v->get<double>() == 1.0;
}

long long booleanColumn(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean())
        throw JsonKindError(std::string("key '") + key + "' is not a boolean");
    return it->get<bool>() ? 1 : 0;
}

// --- Dates

std::optional<DateTime> optDateTime(const Json& object, const char* key) {
    const Json* v = present(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        wrongKind(key, *v, "a date text");
    auto parsed = DateTime::parse(v->get<std::string>());
    if (!parsed)
        throw JsonKindError(std::string("key '") + key + "' is no date: " + v->get<std::string>());
    return parsed;
}

DateTime dateTime(const Json& object, const char* key) {
    auto value = optDateTime(object, key);
    if (!value)
        throw JsonKindError(std::string("missing required key '") + key + "'");
    return *value;
}

std::optional<DateTime> dateTimeOrNone(const Json& object, const char* key) {
    const auto text = optString(object, key);
    if (!text)
        return std::nullopt;
    return DateTime::parse(*text);
}

Json dateOrNull(const std::optional<DateTime>& value) {
    return value ? Json(value->toIso8601()) : Json(nullptr);
}

std::optional<double> decimalNumber(std::string_view text) {
    const char* blanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    // One sign at most; from_chars takes "-" but not "+".
    const bool plus = text.front() == '+';
    if (plus)
        text.remove_prefix(1);
    // The minus is set aside only when no plus was dropped, so "+-5" keeps its minus in magnitude
    // and fails the first-character check below; "-.5" leaves ".5" and passes.
    const std::string_view magnitude = !plus && !text.empty() && text.front() == '-' ? text.substr(1) : text;
    // from_chars alone would take "inf" and "nan"; a number starts with a digit or the point.
    if (magnitude.empty() || !(isDigit(magnitude.front()) || magnitude.front() == '.'))
        return std::nullopt;
    double value = 0;
    // "1,500" reads 1 and stops at the comma, and "12.5.0" reads 12.5 and stops at the second
    // point; both then fail the end check.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool isUnreadableNumber(std::string_view text) {
    // Empty or blank text gives false, so a field left empty is told apart from one holding a bad
    // number.
    return text.find_first_not_of(" \t\n\r\f\v") != std::string_view::npos && !decimalNumber(text);
}

std::optional<double> decimalNumberOrNone(const Json& object, const char* key) {
    // Absence needs no case of its own: textForm gives "null", whose first letter is neither a
    // digit nor the point.
    return decimalNumber(textForm(presentIfObject(object, key)));
}

} // namespace ReadRules
