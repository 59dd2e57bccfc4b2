/*
 * Turns numbers and error messages into display text and parses JSON without throwing. Rounding
 * works on decimal digits held as text, not by scaling the double, so a tie is judged on the value
 * actually stored.
 */
#include "helpers/json.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace JsonUtil {

std::string numberText(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    return Json(value).dump();
}

std::string fixedDecimals(double value, int decimals) {
    if (!std::isfinite(value))
        return numberText(value);
    // The exact decimal expansion of the binary value, far enough to see a tie.
    char buf[512];
    // decimals must lie between 0 and 80, or substr throws below. The longest double, 309 digits,
    // a point and 80 decimals, fits buf. For 0.125 at 2 decimals, kept is "012" and rest starts
    // with '5', giving "0.13".
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, 80);
    std::string digits(buf, res.ptr);
    const auto dot = digits.find('.');
    std::string intPart = digits.substr(0, dot);
    std::string frac = digits.substr(dot + 1);
    std::string kept = intPart + frac.substr(0, decimals);
    const std::string rest = frac.substr(decimals);
    const bool roundUp = !rest.empty() && rest[0] >= '5';
    if (roundUp) {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0) {
            if (kept[i] == '9') {
                kept[i] = '0';
                --i;
            } else {
                ++kept[i];
                break;
            }
        }
        // The carry ran off the front: 9.999 at 2 decimals turns "999" into "000", then "1000",
        // shown as "10.00".
        if (i < 0)
            kept.insert(kept.begin(), '1');
    }
    const size_t intLen = kept.size() - decimals;
    std::string out = kept.substr(0, intLen);
    if (decimals > 0)
        out += "." + kept.substr(intLen);
    bool allZero = true;
    for (char c : kept)
        if (c != '0')
            allZero = false;
    // A negative value that rounds to zero loses its sign: -0.001 at 2 decimals gives "0.00".
    if (value < 0 && !allZero)
        out.insert(out.begin(), '-');
    return out;
}

std::string fixed2(double value) {
    return fixedDecimals(value, 2);
}

std::string exceptionText(const std::exception& error) {
    return exceptionText(std::string(error.what()));
}

std::string exceptionText(const std::string& message) {
    return "Exception: " + message;
}

Json parseOrDiscard(const std::string& text) {
    return Json::parse(text, nullptr, false);
}

} // namespace JsonUtil
