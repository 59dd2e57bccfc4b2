#pragma once

#include "model/sell_model.h"

#include <optional>
#include <vector>

// Sales stored as the sale flow stores them, for the order screens' tests.
ProductSellModel orderLine(long long productId, long long variationId, double quantity, double price);

// A sale at location 1 for the walk-in customer, held (is_suspend 1) unless
// told otherwise.
SellModel orderSale(long long typeOfService, std::vector<ProductSellModel> lines, long long isSuspend = 1);

// Stores it in the chosen store (created now by the installed clock) and,
// with an online id, marks it synchronised under that id; its local id.
long long storeOrder(SellModel sell, std::optional<long long> onlineId = std::nullopt);
