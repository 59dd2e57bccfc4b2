/*
 * Builds the strings of an order card from plain values, without state or input of its own. The
 * current time, the fallback moment and the looked-up names all come from the caller, so equal
 * arguments give equal texts, apart from the local time zone.
 */
#include "state/kitchen_display/card_texts/order_card_texts.h"

#include <QString>

#include <algorithm>

namespace OrderCardTexts {

DateTime creationMoment(const std::string& createdAt, const DateTime& fallback) {
    // Text that does not parse and text that parses to an invalid date both end in the fallback.
    const std::optional<DateTime> parsed = DateTime::parse(createdAt);
    if (!parsed || !parsed->isValid())
        return fallback;
    return *parsed;
}

std::string elapsed(const DateTime& created, const DateTime& now) {
    // A creation time ahead of now counts as 0, giving "0m 0s". 760 seconds give 12 minutes and 40
    // left over, "12m 40s"; from 3600 on the seconds are dropped.
    const long long micros = std::max<long long>(0, now.microsSinceEpoch() - created.microsSinceEpoch());
    const long long seconds = micros / 1000000;
    const long long minutes = seconds / 60;
    if (minutes < 60)
        return std::to_string(minutes) + "m " + std::to_string(seconds % 60) + "s";
    return std::to_string(minutes / 60) + "h " + std::to_string(minutes % 60) + "m";
}

std::string creationTime(const DateTime& created) {
    return created.isUtc() ? created.toLocal().format("HH:mm") : created.format("HH:mm");
}

std::string itemBadge(size_t lines) {
    return std::to_string(lines) + (lines == 1 ? " ITEM" : " ITEMS");
}

std::string quantity(double value) {
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
    QString text = QString::number(value, 'g', 15);
    // Whole numbers come out bare, so 2 becomes "2.0". Exponent forms such as "1e+15" must stay as
    // they are, since a suffix would change the exponent.
    if (!text.contains('.') && !text.contains('e'))
        text += ".0";
    return "×" + text.toStdString();
}

std::string headerTable(long long tableId, const std::optional<std::string>& name) {
    return name ? *name : "Table " + std::to_string(tableId);
}

std::string headerService(long long serviceId, const std::optional<std::string>& name) {
    return name ? *name : "Service ID: " + std::to_string(serviceId);
}

std::string notificationTitle(const std::string& invoiceNo) {
    return "Order #" + invoiceNo;
}

std::string notificationMessage(const std::string& serviceName, const std::optional<std::string>& tableName,
                                const std::string& productName, const std::string& variationName,
                                const std::string& statusLabel) {
    std::string message = serviceName + ": ";
    // The table depends on being present, the variation on being non-empty. With both: "Dine in:
    // Table 4 - Pizza - Large (COMPLETED)".
    if (tableName)
        message += *tableName + " - ";
    message += productName;
    if (!variationName.empty())
        message += " - " + variationName;
    return message + " (" + statusLabel + ")";
}

} // namespace OrderCardTexts
