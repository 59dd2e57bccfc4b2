#pragma once

#include "helpers/date_time.h"
#include "helpers/json.h"

#include <optional>
#include <string>

// A shop of the business, with its address, contact data and invoice settings.
struct BusinessLocation {
    std::optional<long long> id;
    long long businessId = 0;
    std::string locationId;
    std::string name;
    std::optional<std::string> landmark;
    std::optional<std::string> country;
    std::optional<std::string> state;
    std::optional<std::string> city;
    std::optional<std::string> zipCode;
    std::optional<long long> invoiceSchemeId;
    std::optional<long long> saleInvoiceSchemeId;
    std::optional<long long> invoiceLayoutId;
    std::optional<long long> saleInvoiceLayoutId;
    std::optional<long long> sellingPriceGroupId;
    bool printReceiptOnInvoice = false;
    std::optional<std::string> receiptPrinterType;
    std::optional<long long> printerId;
    std::optional<std::string> mobile;
    std::optional<std::string> alternateNumber;
    std::optional<std::string> email;
    std::optional<std::string> website;
    std::optional<std::string> featuredProducts;
    bool isActive = false;
    std::optional<std::string> customField1;
    std::optional<std::string> customField2;
    std::optional<std::string> customField3;
    std::optional<std::string> customField4;
    std::string accountingDefaultMap = "{}";
    std::optional<DateTime> deletedAt;
    std::optional<DateTime> createdAt;
    std::optional<DateTime> updatedAt;

    static BusinessLocation fromJson(const Json& json);
    // 30 keys, all but accounting_default_map. A location read back from a
    // store has no dates; they are written as null.
    Json toJson() const;
};
