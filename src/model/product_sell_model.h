#pragma once

#include "helpers/date_time.h"
#include "helpers/json.h"

#include <optional>
#include <string>

// One line of a sale. An aggregate: build it with its fields in order.
struct ProductSellModel {
    long long id = 0;
    long long productId = 0;
    std::string productType;
    long long productUnitId = 0;
    double quantity = 0;
    long long subUnitId = 0;
    std::optional<std::string> taxId;
    double unitPrice = 0;
    double unitPriceIncTax = 0;
    long long variationId = 0;
    double discountAmount = 0;
    std::string discountType;
    double lineDiscountAmount = 0;
    std::string lineDiscountType;
    bool enableStock = false;
    long long itemTax = 0;
    std::optional<std::string> description;
    // The kitchen state of the line; only the SQL Server store keeps it.
    std::optional<std::string> preparingStatus;
    std::optional<DateTime> createdAt;
    std::optional<DateTime> updatedAt;

    // Strict reader; throws JsonKindError. The quantity must already be a
    // real number (2.0, not 2); enable_stock takes JSON true as well as 1.
    static ProductSellModel fromJson(const Json& map);
    // All 20 keys in field order.
    Json toJson() const;
};
