#pragma once

#include "helpers/json.h"
#include "model/paginated_response.h"
#include "model/purchase.h"

#include <QCoro/QCoroTask>

// The back office's purchases: one page of the list, and a new purchase.
// Missing credentials reach the caller as raised; other failures are thrown
// as "Error fetching purchases: " or "Error creating purchase: " and the
// caught error's text.
class PurchaseService {
public:
    // GET /connector/api/purchase?page=<page>&per_page=<perPage>; 200 only.
    QCoro::Task<PaginatedResponse<Purchase>> fetchPurchasesWithDataTable(long long page, long long perPage);
    // POST /connector/api/purchase with the map as given; 200 only (201 is
    // refused), and the answer must carry a non-null "data".
    QCoro::Task<Purchase> createPurchase(Json purchase);
};
