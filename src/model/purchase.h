#pragma once

#include "helpers/date_time.h"
#include "helpers/json.h"

#include <optional>
#include <string>

// One row of the server's purchase list, or the purchase it answers after a
// create. Never stored locally.
struct Purchase {
    long long id = 0;
    std::optional<std::string> document;
    DateTime transactionDate;
    std::string refNo;
    std::string name;
    std::optional<std::string> supplierBusinessName;
    std::string status;
    std::string paymentStatus;
    double finalTotal = 0;
    std::string locationName;
    std::optional<long long> payTermNumber;
    std::optional<std::string> payTermType;
    std::optional<long long> returnTransactionId;
    double amountPaid = 0;
    std::optional<double> returnPaid;
    long long returnExists = 0;
    double amountReturn = 0;
    std::string addedBy;
    double supplierDue = 0;

    static Purchase fromJson(const Json& json);
    Json toJson() const;

    // Absent gives none; an integer as it is; other values' text parsed as a
    // whole number, none when it is not one ("30.5" and 30.0 give none).
    static std::optional<long long> parseNullableInt(const Json* value);
    // Absent or unparsable text gives 0 (a thousands comma does not parse).
    static double parseNullableDouble(const Json* value);
};
