#pragma once

#include "helpers/json.h"
#include "model/sell_model.h"

// The map a stored sale is reopened with in the sales screen. The running
// orders end it with "custom_price" and "charge"; the last sales and the
// unsynchronised sales with "charge" and "payments".
namespace OrderEditMap {

enum class Variant { runningOrders, withPayments };

// The line's price before its line discount, which the sales screen applies
// again. A percentage of 100 or more has no such price: the stored one stays.
double reopenedPrice(const ProductSellModel& line);

// "charge": the packing charge when set, else the shipping charge, else null.
Json charge(const SellModel& sell);

// The cart line of the sales screen for a stored line.
Json cartLine(const ProductSellModel& line);

// The whole map, keys in the order the sales screen and its console line
// expect. Custom payments without a transaction number get the clock's now.
Json build(const SellModel& sell, Variant variant);

} // namespace OrderEditMap
