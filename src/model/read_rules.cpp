#include "model/read_rules.h"

#include "model/lenient_values.h"
#include "model/record_reading.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ReadRules {

namespace {
std::string_view trimmed(std::string_view s) {
    const char* blanks = " \t\n\r\f\v";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

void wrongKind(const char* key, const Json& value, const char* wanted) {
    throw JsonKindError(std::string("key '") + key + "' is " + value.type_name() + ", not " + wanted);
}

const Json* present(const Json& object, const char* key) {
    if (!object.is_object())
        throw JsonKindError(std::string("expected an object holding '") + key + "'");
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::string textForm(const Json* value) {
    return Lenient::textForm(value);
}

std::optional<double> parseDouble(std::string_view text) {
    std::string_view s = trimmed(text);
    if (s == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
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

std::optional<long long> parseInt(std::string_view text) {
    return RecordReading::parseWholeNumber(trimmed(text));
}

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

std::string textOr(const Json& object, const char* key, const std::string& fallback) {
    return JsonUtil::optString(object, key).value_or(fallback);
}

long long intOr(const Json& object, const char* key, long long fallback) {
    return JsonUtil::optInt(object, key).value_or(fallback);
}

std::optional<double> optRealStrict(const Json& object, const char* key) {
    const Json* v = present(object, key);
    if (!v)
        return std::nullopt;
    return realText(object, key);
}

double realText(const Json& object, const char* key) {
    const std::string text = textForm(object, key);
    const auto parsed = parseDouble(text);
    if (!parsed)
        throw JsonKindError(std::string("key '") + key + "' is no number: " + text);
    return *parsed;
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

std::optional<double> optRealLenient(const Json& object, const char* key) {
    const Json* v = present(object, key);
    if (!v)
        return std::nullopt;
    return parseDouble(textForm(v));
}

std::vector<Json> objectList(const Json& object, const char* key) {
    const Json* v = present(object, key);
    std::vector<Json> out;
    if (!v)
        return out;
    if (!v->is_array())
        wrongKind(key, *v, "a list");
    for (const Json& element : *v) {
        if (!element.is_object())
            throw JsonKindError(std::string("an element of '") + key + "' is " + element.type_name() +
                                ", not an object");
        out.push_back(element);
    }
    return out;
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
    const std::string_view magnitude = !plus && !text.empty() && text.front() == '-' ? text.substr(1) : text;
    // from_chars alone would take "inf" and "nan"; a number starts with a digit or the point.
    if (magnitude.empty() || !(isDigit(magnitude.front()) || magnitude.front() == '.'))
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace ReadRules
