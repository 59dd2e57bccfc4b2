#pragma once

#include "helpers/date_time.h"
#include "helpers/json.h"

#include <optional>
#include <string>

// One product of the catalogue. Read from the server's product list
// (fromJson: brand, unit and category nested as objects) or from a stored
// products row (fromJsonLocal: their ids as columns). Aggregate-initialised
// with every field in the order below.
struct ProductModel {
    long long id = 0;
    // Set by the sales screen's search when a product is found through one of
    // its variations' sub-SKUs; no reader fills it.
    std::optional<long long> variationId;
    std::string name;
    long long businessId = 0;
    std::string type = "single";
    std::optional<long long> secondaryUnitId;
    bool enableStock = false;
    double alertQuantity = 0;
    std::string sku;
    std::string barcodeType = "C128";
    // The text form of whatever the server sent; "null" when it sent nothing.
    std::string expiryPeriod = "null";
    std::optional<std::string> expiryPeriodType;
    bool enableSrNo = false;
    std::optional<double> weight;
    // Field 1 carries the Arabic name (stored as base64 of its UTF-8 bytes).
    std::optional<std::string> productCustomField1;
    std::optional<std::string> productCustomField2;
    std::optional<std::string> productCustomField3;
    std::optional<std::string> productCustomField4;
    std::optional<std::string> productCustomField5;
    std::optional<std::string> image;
    std::optional<std::string> productDescription;
    std::optional<long long> kitchenId;
    long long createdBy = 0;
    std::optional<long long> preparationTimeInMinutes;
    std::optional<long long> warrantyId;
    bool isInactive = false;
    bool notForSelling = false;
    std::string imageUrl;
    long long brandId = 0;
    long long unitId = 0;
    long long categoryId = 0;
    DateTime createdAt;
    DateTime updatedAt;

    // Throw JsonKindError on a value of the wrong kind, a nested brand, unit
    // or category without an integer id, or a date that is not ISO-8601 text.
    static ProductModel fromJson(const Json& json);
    static ProductModel fromJsonLocal(const Json& row);

    // The 33 keys in field order; flags as 1 or 0, alert_quantity as its
    // text form, dates as ISO-8601 text.
    Json toJson() const;
};
