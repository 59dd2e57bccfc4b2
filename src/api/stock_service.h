#pragma once

#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <vector>

// The back office's opening stock of a product: its lines at every location,
// and saving new or changed lines. Missing credentials reach the caller as
// raised; other failures are thrown as "Error fetching purchase stocks: " or
// "Error saving product stock: " and the caught error's text.
class StockService {
public:
    // GET /connector/api/opening-stock-add/<productId>: every line under
    // "data"."purchases", flattened in the answer's order, each with exactly
    // the nine keys of an opening-stock line (null where the server's line
    // lacks one).
    QCoro::Task<std::vector<Json>> fetchPurchaseStocks(long long productId);
    // POST /connector/api/opening-stock-save {"product_id", "stocks"}; 200 only.
    QCoro::Task<void> saveProductStock(long long productId, Json stocks);

    static constexpr const char* lineKeys[] = {
        "quantity",           "purchase_price", "purchase_line_id",
        "exp_date",           "lot_number",     "transaction_date",
        "purchase_line_note", "location_id",    "secondary_unit_quantity"};
};
