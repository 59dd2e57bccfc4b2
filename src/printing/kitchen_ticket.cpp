#include "printing/kitchen_ticket.h"

#include "helpers/clock.h"
#include "helpers/log.h"
#include "model/read_rules.h"

#include <QLocale>

#include <cmath>

namespace {

constexpr EscPosStyle centredBold{.align = EscPosAlign::center, .bold = true};

std::string text(const Json& map, const char* key, const std::string& fallback = {}) {
    return ReadRules::textOr(map, key, fallback);
}

} // namespace

std::string KitchenTicket::quantityText(double quantity) {
    if (std::isfinite(quantity) && std::floor(quantity) == quantity && std::fabs(quantity) < 1e15)
        return std::to_string(static_cast<long long>(quantity));
    return JsonUtil::fixed2(quantity);
}

EscPosTicket KitchenTicket::build(const Json& map, bool modified, const std::string& title) {
    Log::line("📄 Kitchen Payload to print: " + map.dump());
    EscPosTicket ticket;
    if (!title.empty())
        ticket.text(title, titleBand);
    ticket.text(modified ? "KITCHEN ORDER (MODIFIED)" : "KITCHEN ORDER", centredBold);
    const std::string service = text(map, "type_of_service");
    if (!service.empty())
        ticket.text(service, centredBold);

    // The C locale's digits and AM/PM, whatever the system's language.
    const QString now =
        QLocale::c().toString(Clock::localNow().toQDateTime(), QStringLiteral("yyyy-MM-dd hh:mm:ss AP"));
    ticket.row({{"Invoice No: " + text(map, "invoice_no", "N/A"), 6, {.bold = true}},
                {now.toStdString(), 6, {.align = EscPosAlign::right, .bold = true}}});

    const std::string waiter = text(map, "waiter_name");
    const std::string table = text(map, "table_name");
    if (!waiter.empty() || !table.empty())
        ticket.row(
            {{waiter.empty() ? "" : "Waiter: " + waiter, 6}, {table.empty() ? "" : "Table: " + table, 6}});
    ticket.rule();

    for (const Json& line : ReadRules::objectList(map, "kitchen_print_data")) {
        const std::string modification = text(line, "modification", "unchanged");
        if (modified && modification == "unchanged")
            continue;
        std::string item = text(line, "name", "Unknown Product");
        const std::string variation = text(line, "variation_name");
        if (!variation.empty() && variation != "DUMMY")
            item += " - " + variation;
        const bool removed = modification == "removed";
        if (removed)
            item = "X " + item + " X";
        // The row continues a line feed's rest in the item's own column.
        const std::string description = text(line, "description");
        if (!description.empty())
            item += "\n" + description;

        std::string quantity = quantityText(ReadRules::numberOrZero(line, "qty"));
        if (modification == "increased")
            quantity = "+" + quantity;
        else if (modification == "decreased")
            quantity = "-" + quantity;
        ticket.row({{item, 11, {.reverse = removed}}, {quantity, 1, {.align = EscPosAlign::center}}});
    }
    ticket.rule();
    ticket.cut();
    return ticket;
}
