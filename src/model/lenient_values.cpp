/*
 * Reads numbers from JSON whose values may be numbers or text. The require functions look the key
 * up with present, turn the value into text with textForm and parse that text, so 12 and "12" take
 * the same path. An absent key becomes the text "null", which fails to parse and so raises the
 * same error as bad text.
 */
#include "model/lenient_values.h"

#include "model/record_reading.h"

#include <charconv>

namespace Lenient {

namespace {
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}
} // namespace

const Json* present(const Json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // Points into the caller's object, so it is valid only while that object lives and keeps this
    // member.
    return &*it;
}

std::string textForm(const Json* value) {
    if (!value || value->is_null())
        return "null";
    switch (value->type()) {
    case Json::value_t::string:
        return value->get<std::string>();
    case Json::value_t::number_float:
        return JsonUtil::numberText(value->get<double>());
    default:
        return value->dump();
    }
}

std::optional<double> number(std::string_view text) {
    text = trimmed(text);
    // from_chars takes no leading plus, so it is removed first; without the check below, "+-5"
    // would then read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    double out = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up: "12.5" gives 12.5, but "12.5kg" stops early and gives
    // nothing, as does a number out of range.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return out;
}

long long requireWhole(const Json& object, const char* key) {
    const std::string text = textForm(present(object, key));
    if (const auto value = RecordReading::parseWholeNumber(text))
        return *value;
    throw JsonKindError(std::string("key '") + key + "' is not a whole number: " + text);
}

double requireDecimal(const Json& object, const char* key) {
    const std::string text = textForm(present(object, key));
    if (const auto value = number(text))
        return *value;
    throw JsonKindError(std::string("key '") + key + "' is not a number: " + text);
}

} // namespace Lenient
