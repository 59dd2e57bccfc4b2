#include "sale/final_total.h"

#include "helpers/json.h"
#include "model/read_rules.h"

#include <cmath>

FinalTotal FinalTotal::compute(double subTotal, std::string_view discountText, std::string_view discountType,
                               std::string_view chargeText) {
    FinalTotal out;
    out.appliedDiscount = ReadRules::decimalNumber(discountText).value_or(0);
    out.serviceCharge = ReadRules::decimalNumber(chargeText).value_or(0);
    // An amount the sale refuses counts as an empty field until it is
    // mended: the total shown never holds a figure that cannot be charged.
    const double discount = discountOutOfRange(out.appliedDiscount, discountType) ? 0 : out.appliedDiscount;
    const double charge = outOfRange(out.serviceCharge) ? 0 : out.serviceCharge;
    const double base = discountType == "fixed" ? subTotal - discount : subTotal - discount / 100 * subTotal;
    out.finalTotal = customRoundOff(base + charge);
    return out;
}

bool FinalTotal::outOfRange(double amount) {
    return !std::isfinite(amount) || amount < 0 || amount > amountCeiling;
}

bool FinalTotal::discountOutOfRange(double discount, std::string_view discountType) {
    return outOfRange(discount) || (discountType != "fixed" && discount > 100);
}

std::optional<FinalTotal::Refusal> FinalTotal::refusal(std::string_view discountType) const {
    using Field = Refusal::Field;
    if (outOfRange(appliedDiscount))
        return Refusal{Field::discount, "Enter a discount between 0 and 10,000,000."};
    if (discountOutOfRange(appliedDiscount, discountType))
        return Refusal{Field::discount, "A percentage discount cannot be above 100."};
    if (outOfRange(serviceCharge))
        return Refusal{Field::charge, "Enter a charge between 0 and 10,000,000."};
    if (!std::isfinite(finalTotal) || finalTotal < 0)
        return Refusal{Field::discount, "The discount is more than the total."};
    return std::nullopt;
}

double FinalTotal::customRoundOff(double x) {
    const double whole = std::floor(x);
    const double f = x - whole;
    // Both tolerances first: 19.999995 is near 1, not 0, and goes up to 20.
    if (std::fabs(f) < 0.00001)
        return x;
    if (std::fabs(f - 0.5) < 0.00001)
        return x;
    if (f > 0 && f < 0.5)
        return whole + 0.5;
    if (f > 0.5)
        return whole + 1;
    return x;
}

double FinalTotal::twoDecimals(double value) {
    // Through the shown text, so the value handed on is the one displayed.
    return ReadRules::decimalNumber(JsonUtil::fixed2(value)).value_or(value);
}
