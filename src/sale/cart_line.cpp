/*
 * Reads a cart line's map into typed fields for the payload and works out its discounted unit
 * price.
 */
#include "sale/cart_line.h"

#include "model/lenient_values.h"
#include "model/read_rules.h"
#include "model/record_reading.h"

CartLine CartLine::fromJson(const Json& line) {
    CartLine out;
    out.variationId =
        RecordReading::parseWholeNumber(Lenient::textForm(Lenient::present(line, "variationId"))).value_or(0);
    // The field keeps its default unless the key is present.
    if (Lenient::present(line, "quantity"))
        out.quantity = JsonUtil::requireNumber(line, "quantity");
    if (Lenient::present(line, "price"))
        out.price = JsonUtil::requireNumber(line, "price");
    out.description = JsonUtil::optString(line, "description").value_or("");
    out.discount =
        ReadRules::decimalNumber(Lenient::textForm(Lenient::present(line, "discount"))).value_or(0);
    out.discountType = JsonUtil::optString(line, "discount_type").value_or("fixed");
    return out;
}

double CartLine::discountedPrice() const {
    // A negative discount leaves the price alone here, whereas Cart::discountedUnitPrice applies
    // it.
    if (discount <= 0)
        return price;
    double result = price;
    if (discountType == "fixed")
        result = price - discount;
    else if (discountType == "percentage")
        result = price * (1 - discount / 100);
    // An unknown type reaches this point with the price unchanged. A "percentage" of 150 on 20
    // gives -10, returned as 0.
    return result > 0 ? result : 0;
}
