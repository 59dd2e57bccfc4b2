#pragma once

#include "helpers/date_time.h"

#include <optional>
#include <string>

// The texts an order card shows and sends, as plain functions of its data.
namespace OrderCardTexts {

// The moment an order was placed: created_at read leniently (no zone: local
// time); `fallback` (the moment the header is built) when it can't be read.
DateTime creationMoment(const std::string& createdAt, const DateTime& fallback);
// "12m 40s" below the hour, "1h 0m" from it; never negative.
std::string elapsed(const DateTime& created, const DateTime& now);
// The creation time as "HH:mm" on the local wall clock.
std::string creationTime(const DateTime& created);
// "1 ITEM", "2 ITEMS".
std::string itemBadge(size_t lines);
// "×2.0", "×0.5": the shortest decimal form with at least one decimal.
std::string quantity(double value);

// The header's table text: the name when known, else "Table " and the id.
std::string headerTable(long long tableId, const std::optional<std::string>& name);
// The header's service text: the name when known, else "Service ID: " and the id.
std::string headerService(long long serviceId, const std::optional<std::string>& name);

// "Order #" and the invoice number.
std::string notificationTitle(const std::string& invoiceNo);
// service ": " [table " - "] product [" - " variation] " (" label ")".
std::string notificationMessage(const std::string& serviceName, const std::optional<std::string>& tableName,
                                const std::string& productName, const std::string& variationName,
                                const std::string& statusLabel);

} // namespace OrderCardTexts
