#pragma once

#include <string_view>

// The change of a single-method payment.
struct PaymentCalculations {
    // The amount text read as a number (0 when none) less the final total;
    // 0 when that is not above 0.
    static double calculateChange(std::string_view amountText, double finalTotal);
};
