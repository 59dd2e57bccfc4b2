#include "sale/weight_code.h"

#include "model/read_rules.h"

namespace {
bool digit(char c) {
    return c >= '0' && c <= '9';
}

long long digitsValue(std::string_view digits) {
    long long value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}
} // namespace

std::optional<WeightCode> WeightCode::parse(std::string_view searchText) {
    // Lower-casing changes no digit, so a code is digits only, as matched here.
    if (searchText.size() != 13 || searchText.substr(0, 2) != "99")
        return std::nullopt;
    for (char c : searchText)
        if (!digit(c))
            return std::nullopt;
    WeightCode code;
    code.itemCodeText = std::string(searchText.substr(2, 5));
    code.itemCode = digitsValue(code.itemCodeText);
    // Read as the text "ddd.ddd", so the value is the double nearest to it.
    const std::string valueText =
        std::string(searchText.substr(7, 3)) + "." + std::string(searchText.substr(10, 3));
    code.value = ReadRules::decimalNumber(valueText).value_or(0);
    return code;
}

bool WeightCode::weighsQuantity(const std::optional<std::string>& weightScale) {
    return !weightScale || *weightScale == "Qty";
}

std::string WeightCode::noMatchLine() const {
    return "❌ No matching product or variation found for SKU: " + itemCodeText;
}
