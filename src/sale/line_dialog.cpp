/*
 * Moves a cart line's discount between JSON and two text fields. open() fills the field of the
 * line's type, choose() empties the one being left, refusal() checks the selected one and
 * submitInto() writes it back. The discount stays text all the way, so the line receives what was
 * typed, not a reformatted number.
 */
#include "sale/line_dialog.h"

#include "model/read_rules.h"
#include "sale/cart.h"

#include <cmath>

LineDialog LineDialog::open(const Json& line) {
    LineDialog dialog;
    const Json* description = ReadRules::presentIfObject(line, "description");
    dialog.description = description ? ReadRules::textForm(description) : std::string();
    const std::string discount = Cart::discountTextOf(line);
    const std::string type = Cart::discountTypeOf(line);
    // A type that is neither word still selects Percentage, but both texts stay empty because no
    // number can be assigned to a known kind.
    dialog.kind = type == "fixed" ? Kind::Fixed : Kind::Percentage;
    if (type == "fixed")
        dialog.fixedText = discount;
    else if (type == "percentage")
        dialog.percentageText = discount;
    return dialog;
}

void LineDialog::choose(Kind chosen) {
    if (chosen == kind)
        return;
    kind = chosen;
    if (kind == Kind::Fixed)
        percentageText.clear();
    else
        fixedText.clear();
}

std::optional<std::string> LineDialog::refusal() const {
    const auto value = ReadRules::decimalNumber(kind == Kind::Percentage ? percentageText : fixedText);
    // The finite test is needed beside the sign test: NaN compares false with 0 and would pass.
    if (value && (!std::isfinite(*value) || *value < 0))
        return std::string("A line discount cannot be negative.");
    return std::nullopt;
}

void LineDialog::submitInto(Json& line) const {
    const bool percentage = kind == Kind::Percentage;
    line["description"] = description;
    line["discount"] = percentage ? percentageText : fixedText;
    line["discount_type"] = percentage ? "percentage" : "fixed";
}
