/*
 * Reads a combo component by passing four keys through one tolerant number reader, so numbers and
 * numeric texts are both accepted.
 */
#include "model/combo_variation_model.h"

#include "model/read_rules.h"

#include <cmath>
#include <limits>

long long ComboVariationModel::_parseInt(const Json& value) {
    if (value.is_null())
        return 0;
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_number_float()) {
        // Truncation gives 2 for 2.9 and -2 for -2.9. The limit lies just under 2^63, about
        // 9.22e18, so the cast below cannot overflow; the negated comparison also catches NaN,
        // which compares false with everything.
        const double truncated = std::trunc(value.get<double>());
        // NaN and reals beyond 64 bits have no whole-number reading.
        if (!(std::fabs(truncated) < 9.2e18))
            throw JsonKindError("combo value " + value.dump() + " is not a 64-bit whole number");
        return static_cast<long long>(truncated);
    }
    if (value.is_string())
        return ReadRules::wholeNumber(value.get_ref<const std::string&>()).value_or(0);
    throw JsonKindError(std::string("combo value is ") + value.type_name() + ", not a number or text");
}

ComboVariationModel ComboVariationModel::fromJson(const Json& json) {
    // JSON that is not an object reads as null for each key, which gives a component of zeros
    // instead of an exception.
    const auto field = [&json](const char* key) {
        return _parseInt(json.is_object() ? json.value(key, Json()) : Json());
    };
    return ComboVariationModel{field("variation_id"), field("quantity"), field("unit_id"),
                               field("product_id")};
}
