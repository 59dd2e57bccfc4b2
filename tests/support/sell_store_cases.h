#pragma once

#include "helpers/json.h"
#include "model/sell_model.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Inputs that both sale stores are tested with, each case with what the local
// store and what the SQL Server store must answer where the two differ.
namespace SellStoreCases {

// A line of variation v (product v + 1000) at 2.5.
ProductSellModel line(long long variationId, double quantity, std::string description = "");
// A sale at location 2 with the given lines and payments, status "final".
SellModel sale(std::vector<ProductSellModel> lines, std::vector<PaymentModel> payments = {});

// The next invoice number after the stored ones (oldest first).
struct NumberCase {
    const char* name;
    std::optional<std::string> setting; // default_invoice_number (the local store's prefix and start)
    std::vector<Json> stored;
    bool newestDeleted;
    const char* local;
    bool localLogsError;
    const char* server;
    bool serverLogsError;
};
const std::vector<NumberCase>& numberCases();

// Variation id and quantity of lines, in id order.
using Lines = std::vector<std::pair<long long, double>>;
// The lines of a case as records, and as the maps an edit hands over.
std::vector<ProductSellModel> linesOf(const Lines& lines);
std::vector<Json> lineMaps(const Lines& lines, const std::string& description);

// A stored sale's lines reconciled with the given ones: the same rule in both stores.
struct ReconcileCase {
    const char* name;
    Lines stored;
    Lines given;
    Lines after;
    Json existing;  // "existingVariation"
    int keptRowIds; // how many of the first stored row ids are still there, in order
};
const std::vector<ReconcileCase>& reconcileCases();

// The status a new sale stores, from its shipping status and status.
struct StatusCase {
    Json shipping; // discarded: absent
    Json status;
    const char* stored; // nullptr: the sale is refused
};
const std::vector<StatusCase>& statusCases();

// Sales stored for the listing, in order (ids ascending).
struct ListSeed {
    int suspend;
    int sync;
    bool deleted;
};
const std::vector<ListSeed>& listSeeds();

// Shipping-status changes applied one after the other to a sale synchronised
// as online id 512 (status "final", no waiter).
struct ShippingCase {
    std::optional<long long> waiter;
    const char* onlineId;
    std::optional<std::string> status;
    bool local;  // the local store's answer
    bool server; // the SQL Server store's answer
    const char* storedStatus;
    long long storedWaiter;
};
const std::vector<ShippingCase>& shippingCases();

} // namespace SellStoreCases
