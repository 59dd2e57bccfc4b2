/*
 * Turns a cart line's JSON into typed values and works out its price after the discount.
 */
#include "controller/cart_line.h"

#include "model/read_rules.h"

CartLine CartLine::fromJson(const Json& line) {
    CartLine out;
    out.variationId = ReadRules::wholeNumberOrZero(line, "variationId");
    // Without the key, the struct's default quantity of 1 stands; the price likewise stays 0.
    if (ReadRules::presentIfObject(line, "quantity"))
        out.quantity = ReadRules::requireNumber(line, "quantity");
    if (ReadRules::presentIfObject(line, "price"))
        out.price = ReadRules::requireNumber(line, "price");
    out.description = ReadRules::optString(line, "description").value_or("");
    out.discount = ReadRules::decimalNumberOrNone(line, "discount").value_or(0);
    out.discountType = ReadRules::optString(line, "discount_type").value_or("fixed");
    return out;
}

double CartLine::discountedPrice() const {
    if (discount <= 0)
        return price;
    double result = price;
    if (discountType == "fixed")
        result = price - discount;
    else if (discountType == "percentage")
        result = price * (1 - discount / 100);
    // At price 50, a fixed discount of 60 gives -10 and so 0; 10 percent gives 45.
    return result > 0 ? result : 0;
}
