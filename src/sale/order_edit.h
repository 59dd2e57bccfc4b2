#pragma once

#include "helpers/json.h"

#include <optional>
#include <string>

// What the sales screen takes from an order edit map when a stored sale is
// reopened. Only these ten keys are read; a value of another kind than the
// order screens write counts as absent.
struct OrderEdit {
    Json cart = Json::array();                  // "products"
    std::optional<std::string> typeOfServiceId; // "types_of_service_id"
    std::optional<std::string> saleId;          // "id"
    std::optional<double> discountAmount;       // "discount_amount"
    std::optional<std::string> discountType;    // "discount_type"
    long long contactId = 1;                    // "contact_id"
    std::optional<long long> tableId;           // "res_table_id"
    std::optional<long long> waiterId;          // "res_waiter_id"
    std::optional<double> charge;               // "charge"
    std::optional<Json> payments;               // "payments", a list of maps

    // The screen's values for the map; the map's "products" list becomes the
    // cart. A map without a list under "products" or a whole number under
    // "contact_id" cannot be a stored sale: it gives a new sale (empty cart,
    // walk-in customer, nothing else) and a console line saying why.
    static OrderEdit fromMap(Json map);
};
