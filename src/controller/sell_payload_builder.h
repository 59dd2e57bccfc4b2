#pragma once

#include "helpers/json.h"
#include "model/payment_method_model.h"
#include "model/product_model.h"
#include "model/variation_model.h"
#include "controller/cart_line.h"

#include <string>
#include <vector>

// Builds the sell payload's parts from a checkout map: the payment entries
// with their label, one line entry per found cart line, and the sale map with
// its keys in the order the server and the printing expect.
class SellPayloadBuilder {
public:
    struct Payments {
        Json entries = Json::array();
        std::string label;
    };

    // A checkout amount: its text form read by ReadRules::decimalNumber, 0
    // when it is no number (absent, "inf" and "nan" included).
    static double amount(const Json& checkout, const char* key);

    // The payment entries and label for the checkout's method, from the
    // location's methods (first whose lower-cased name matches; an "Unknown"
    // stand-by method when none does).
    static Payments payments(const Json& checkout, const std::vector<PaymentMethod>& methods);

    static Json lineEntry(const CartLine& line, const VariationModel& variation, const ProductModel& product,
                          const std::string& warrantyDuration);

    // The sale map: the 19 common keys, then those of the type of service.
    // The invoice number is a placeholder until the store assigns one.
    static Json saleMap(const Json& checkout, const Payments& payments, Json products);

    static constexpr const char* placeholderInvoiceNo = "W00001";
};
