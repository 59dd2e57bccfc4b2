#pragma once

#include "model/sell_model.h"

#include <string>
#include <vector>

// The kitchen's data in the local store: the sale catalogue (products 1 to
// `products`, variation 100 + n "Regular"), the even products made variable,
// table 7 "Patio" and types of service 1 "Dine In" and 2 "Takeaway".
void seedKitchenCatalogue(int products);

// A held sale with one line per product id (variation 100 + id, quantity
// 1.0 + id/2), the given stored line states, table and type of service.
SellModel heldSale(const std::vector<long long>& productIds, long long tableId = 7, long long serviceId = 1,
                   const std::vector<std::string>& states = {});

// Stores held sales whole; their local ids in order.
std::vector<long long> storeHeldSales(const std::vector<SellModel>& sales);
