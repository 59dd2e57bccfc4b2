/*
 * Never gives a negative change: for a total of 80, 100 gives 20 and 50 gives 0.
 */
#include "sale/payment_calculations.h"

#include "model/read_rules.h"

double PaymentCalculations::calculateChange(std::string_view amountText, double finalTotal) {
    const double d = ReadRules::decimalNumber(amountText).value_or(0) - finalTotal;
    return d > 0 ? d : 0;
}
