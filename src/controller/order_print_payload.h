#pragma once

#include "helpers/json.h"
#include "model/product_model.h"
#include "model/sell_model.h"
#include "model/variation_model.h"

#include <QCoro/QCoroTask>

// The sell payload the order screens print a stored sale with: the running
// orders' prints and delete ticket, the last sales' reprint and delete ticket.
namespace OrderPrintPayload {

// {"sells": the 19-key sale map} around the given line maps.
Json wrap(const SellModel& sell, Json lines);

// The 18-key printed line: the stored line's fields, then the product's name
// and Arabic name and the variation's name.
Json line(const ProductSellModel& line, const ProductModel& product, const VariationModel& variation);

// Every line whose variation (by its id) and product (by its id, among the
// selected location's products for sale) are found; the others are left out.
QCoro::Task<Json> forPrint(SellModel sell);

// The last sales' delete ticket: every line as stored, with "variation_name"
// and "product_name" added where the variation and its product are found.
QCoro::Task<Json> forDeleteTicket(SellModel sell);

} // namespace OrderPrintPayload
