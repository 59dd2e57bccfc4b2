#pragma once

#include "helpers/json.h"

#include <optional>
#include <string>

// One expense as the server describes it. Built only from the server's JSON;
// not stored and not written back.
struct ExpenseModel {
    long long id = 0;
    long long locationId = 0;
    std::optional<std::string> paymentStatus;
    std::optional<std::string> refNo;
    std::optional<std::string> transactionDate; // the server's text, not parsed
    std::optional<double> finalTotal;
    std::optional<std::string> additionalNotes;
    std::optional<long long> expenseCategoryId;

    static ExpenseModel fromJson(const Json& json);
};
