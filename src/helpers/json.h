#pragma once

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Everything that crosses the wire or the stores keeps its key order and the
// difference between 2 and 2.0, so one ordered JSON type is used throughout.
using Json = nlohmann::ordered_json;

namespace JsonUtil {

// The text form of a real number: whole values keep ".0" ("5.0"), others are
// the shortest text that reads back to the same number ("0.1").
std::string numberText(double value);

// Two decimals, an exact tie rounded away from zero (0.125 gives "0.13").
std::string fixed2(double value);

// Rounds to the given number of decimals the same way as fixed2.
std::string fixedDecimals(double value, int decimals);

// "Exception: " followed by the message, the text a caught error is shown with.
std::string exceptionText(const std::exception& error);
std::string exceptionText(const std::string& message);

// Parses text; returns a discarded value (is_discarded()) instead of throwing.
Json parseOrDiscard(const std::string& text);

// A row value or null: used by writers that map optionals to columns.
template <typename T> Json orNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

} // namespace JsonUtil

// Thrown by the reading rules when a value is refused.
class JsonKindError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
