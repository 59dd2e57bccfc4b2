#pragma once

#include "helpers/date_time.h"
#include "helpers/json.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// One cash register's report, read from the register report map. Never stored.
struct RegisterModel {
    // Payment-method label to amount, in the report's order.
    using LabelAmounts = std::vector<std::pair<std::string, double>>;

    std::optional<bool> runningOrder;
    std::optional<DateTime> openDate;
    std::optional<DateTime> closedDate;
    std::optional<std::string> name; // the business location's name
    std::optional<std::string> username;
    std::optional<std::string> userType;
    std::optional<double> openingBalance;
    double totalCashSales = 0; // net of cash refunds
    double totalCardSales = 0; // net of card refunds
    std::optional<double> totalOnlineSales;
    std::optional<double> creditSale;
    std::optional<double> creditReceived;
    std::optional<double> totalSale;
    std::optional<double> supplierPayment;
    std::optional<double> supplierPaymentByCash;
    std::optional<double> expense;
    std::optional<double> expenseByCash;
    double expectedCashInHand = 0;
    std::optional<double> totalRefund;
    std::optional<std::vector<LabelAmounts>> onlineSalesBreakdown;
    std::optional<std::vector<Json>> productDetails;
    std::optional<std::vector<Json>> productDetailsByBrand;
    std::optional<std::vector<Json>> typesOfServiceDetails;
    std::optional<Json> transactionDetails; // a JSON object

    // Throws on a value of the wrong kind; unreadable numbers are none (or 0).
    static RegisterModel fromJson(const Json& json);
    // Not the inverse of fromJson: net totals under the sales keys, expenses
    // under "expense", no refund keys and no credit received.
    Json toJson() const;

    // Amounts as the server sends them: numbers or text with thousands commas.
    static std::optional<double> _toDouble(const Json* value);
    // Breakdown amounts: anything but digits, "." and "-" is dropped first.
    static std::optional<double> _parseToDouble(const Json& value);
    static std::optional<std::vector<LabelAmounts>> _parseOnlineSalesBreakdown(const Json* value);
};
