#pragma once

#include "helpers/json.h"

#include <optional>
#include <string>
#include <string_view>

// The checkout maps that the totals panel hands to the payload routine, each
// with its keys in the order the routine's first console line shows them.
// The payment dialog's map is PaymentDialog::checkoutMap.
namespace CheckoutMap {

// The totals panel's values at the moment a map is built.
struct PanelValues {
    std::optional<std::string> saleId; // none for a new sale
    double finalTotal = 0;             // as computed; maps carry it to two decimals
    double appliedDiscount = 0;
    std::string discountType = "fixed";
    double serviceCharge = 0;
    Json cart = Json::array();
    std::optional<std::string> typeOfServiceId;
    std::optional<long long> locationId;
    long long contactId = 1;
    std::optional<long long> waiterId;
    std::optional<long long> tableId;
    Json descriptions = Json::object();
};

// "Place Order": amount received the integer 0, change the real 0.0, method "cash".
Json placeOrder(const PanelValues& values);

// "Place Order" through the customer-info dialog: as placeOrder, with the
// shipping details text and the trimmed address after "isFrom".
Json placeOrderWithShipping(const PanelValues& values, const std::string& shippingDetails,
                            const std::string& shippingAddress);

// "Pay Now" for a type of service above 3, paid by its own method. A
// transaction number "0" or empty is replaced by the local time now
// (yyyyMMddHHmmss). None when the type of service is not such a method.
std::optional<Json> payNowCustom(const PanelValues& values, const std::string& transactionNo,
                                 bool printInvoice);

// "custom_pay_" and the type-of-service id minus 3 ("4" gives "custom_pay_1");
// none unless the id is a whole number above 3.
std::optional<std::string> customMethod(std::string_view typeOfServiceId);

// Why a checkout map may not be completed, by the totals panel's rule
// (FinalTotal::refusal) over its "finalTotal", "discount", "discountType"
// and "serviceCharge" (a value that is no number counts as 0); none when it
// may be.
std::optional<std::string> refusal(const Json& map);

} // namespace CheckoutMap
