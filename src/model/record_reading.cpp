/*
 * Reads single fields of a JSON map as numbers, texts, dates or flags, leaving the strict kind
 * checks for amounts, texts and dates to JsonUtil. Whole numbers are looser: lenientWholeNumber
 * passes text on to parseWholeNumber and falls back to 0.
 */
#include "model/record_reading.h"

#include <charconv>

namespace RecordReading {

std::optional<long long> parseWholeNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: "12a" reads as 12 without an error and is refused only because end
    // stops at the letter.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

double amount(const Json& map, const char* key) {
    return JsonUtil::optNumber(map, key).value_or(0.0);
}

long long lenientWholeNumber(const Json& map, const char* key) {
    if (!map.is_object())
        return 0;
    const auto it = map.find(key);
    if (it == map.end())
        return 0;
    // A real is not converted: 5.0 fails both this check and the text check and gives 0, while the
    // text "5" gives 5.
    if (it->is_number_integer())
        return it->get<long long>();
    if (it->is_string())
        return parseWholeNumber(it->get_ref<const std::string&>()).value_or(0);
    return 0;
}

std::string textOrEmpty(const Json& map, const char* key) {
    return JsonUtil::optString(map, key).value_or("");
}

std::optional<DateTime> optionalDateTime(const Json& map, const char* key) {
    const auto text = JsonUtil::optString(map, key);
    if (!text)
        return std::nullopt;
    return DateTime::parse(*text);
}

long long booleanColumn(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || !it->is_boolean())
        throw JsonKindError(std::string("key '") + key + "' is not a boolean");
    return it->get<bool>() ? 1 : 0;
}

Json valueOrNull(const Json& map, const char* key) {
    const auto it = map.find(key);
    return it == map.end() ? Json(nullptr) : *it;
}

} // namespace RecordReading
