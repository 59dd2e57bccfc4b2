#pragma once

#include "helpers/date_time.h"
#include "helpers/json.h"

#include <optional>
#include <string>

// A customer or supplier of the back office. The first 57 fields are also the
// columns of the local contacts table; the rest come only from the server's
// paged list and are lost when a contact goes through a store.
// Aggregate-initialised with every field in the order below.
struct Contact {
    std::optional<long long> id;
    std::optional<long long> businessId;
    std::optional<std::string> type;
    std::optional<std::string> contactType;
    std::optional<std::string> supplierBusinessName;
    std::string name;
    std::optional<std::string> prefix;
    std::optional<std::string> firstName;
    std::optional<std::string> middleName;
    std::optional<std::string> lastName;
    std::optional<std::string> email;
    std::optional<std::string> contactId;
    std::optional<std::string> contactStatus;
    std::optional<std::string> taxNumber;
    std::optional<std::string> city;
    std::optional<std::string> state;
    std::optional<std::string> country;
    std::optional<std::string> addressLine1;
    std::optional<std::string> addressLine2;
    std::optional<std::string> zipCode;
    std::optional<DateTime> dob;
    std::optional<std::string> mobile;
    std::optional<std::string> landline;
    std::optional<std::string> alternateNumber;
    std::optional<long long> payTermNumber;
    std::optional<std::string> payTermType;
    std::optional<double> creditLimit;
    long long createdBy = 0;
    double balance = 0;
    std::optional<long long> totalRp;
    std::optional<long long> totalRpUsed;
    std::optional<long long> totalRpExpired;
    bool isDefault = false;
    std::optional<std::string> shippingAddress;
    // JSON text of zone, street and building numbers and coordinates, kept opaque.
    std::optional<std::string> shippingCustomFieldDetails;
    bool isExport = false;
    std::optional<std::string> exportCustomField1;
    std::optional<std::string> exportCustomField2;
    std::optional<std::string> exportCustomField3;
    std::optional<std::string> exportCustomField4;
    std::optional<std::string> exportCustomField5;
    std::optional<std::string> exportCustomField6;
    std::optional<std::string> position;
    std::optional<long long> customerGroupId;
    std::optional<std::string> customField1;
    std::optional<std::string> customField2;
    std::optional<std::string> customField3;
    std::optional<std::string> customField4;
    std::optional<std::string> customField5;
    std::optional<std::string> customField6;
    std::optional<std::string> customField7;
    std::optional<std::string> customField8;
    std::optional<std::string> customField9;
    std::optional<std::string> customField10;
    std::optional<DateTime> deletedAt;
    std::optional<DateTime> createdAt;
    std::optional<DateTime> updatedAt;
    // Server only from here on.
    Json customerGroup; // any JSON value as received; null when absent
    std::optional<double> openingBalance;
    std::optional<double> openingBalancePaid;
    std::optional<std::string> maxTransactionDate;
    std::optional<double> totalLedgerDiscount;
    std::optional<std::string> transactionDate;
    std::optional<double> totalPurchase;
    std::optional<double> purchasePaid;
    std::optional<double> totalPurchaseReturn;
    std::optional<double> purchaseReturnPaid;
    std::optional<double> totalInvoice;
    double invoiceReceived = 0;
    std::optional<double> totalSellReturn;
    std::optional<double> sellReturnPaid;
    std::optional<double> purchaseDue;
    std::optional<double> sellDue;
    std::optional<double> purchaseReturnDue;
    std::optional<double> sellReturnDue;

    // Throws JsonKindError when name or created_by is missing, or a value has
    // the wrong JSON kind.
    static Contact fromJson(const Json& json);
    // All 75 keys in field order; empty fields as null, flags as 1 or 0.
    Json toJson() const;
};
