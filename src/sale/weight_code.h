#pragma once

#include <optional>
#include <string>
#include <string_view>

// A code printed by a weighing scale and typed or scanned into the search
// box: "99", five digits of item code (the variation's sub-SKU), three digits
// of whole part and three of thousandths of the value. No check digit is read.
struct WeightCode {
    std::string itemCodeText; // the five characters, as the console shows them
    long long itemCode = 0;   // their number: 00123 looks up the sub-SKU 123
    double value = 0;         // 9900123001500 gives 1.5

    // The search text, lower-cased, matching ^99\d{11}$; none otherwise.
    static std::optional<WeightCode> parse(std::string_view searchText);

    // What the value is under the setting weightScale: unset or "Qty" makes
    // it the quantity, any other text the line's price.
    static bool weighsQuantity(const std::optional<std::string>& weightScale);

    // The console line when no variation has the item code.
    std::string noMatchLine() const;
};
