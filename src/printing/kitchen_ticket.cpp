/*
 * Turns one kitchen ticket map into a printable ticket, from the heading down to the cut. The
 * items are read in one pass and printed in a second, because the column widths depend on the
 * quantity texts of all printed items. Text that Latin-1 cannot hold leaves its cell and goes
 * through CustomerReceipt::bodyLine instead.
 */
#include "printing/kitchen_ticket.h"

#include "helpers/clock.h"
#include "helpers/log.h"
#include "model/read_rules.h"
#include "printing/customer_receipt.h"
#include "printing/escpos_encoder.h"
#include "printing/latin1_text.h"
#include "printing/table_widths.h"

#include <QLocale>

#include <cmath>

namespace {

constexpr EscPosStyle centredBold{.align = EscPosAlign::center, .bold = true};

std::string text(const Json& map, const char* key, const std::string& fallback = {}) {
    return ReadRules::textOr(map, key, fallback);
}

} // namespace

std::string KitchenTicket::quantityText(double quantity) {
    // The limit keeps the cast within long long; infinity and NaN fail the first test and take the
    // two-decimal form. So 3.0 gives "3" and 1.5 gives "1.50".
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
    // With only one of the two known, the other cell stays empty, so the table keeps to the right
    // half.
    if (!waiter.empty() || !table.empty())
        ticket.row(
            {{waiter.empty() ? "" : "Waiter: " + waiter, 6}, {table.empty() ? "" : "Table: " + table, 6}});
    ticket.rule();

    struct Item {
        std::string name, description, quantity;
        bool removed = false;
    };
    std::vector<Item> items;
    TableWidths::Figures quantities{1, {}, 0};
    for (const Json& line : ReadRules::objectList(map, "kitchen_print_data")) {
        const std::string modification = text(line, "modification", "unchanged");
        // A line that names no modification counts as unchanged: an edited order leaves it out, a
        // first ticket prints it.
        if (modified && modification == "unchanged")
            continue;
        Item& item = items.emplace_back();
        item.name = text(line, "name", "Unknown Product");
        const std::string variation = text(line, "variation_name");
        if (!variation.empty() && variation != "DUMMY")
            item.name += " - " + variation;
        item.removed = modification == "removed";
        // The crosses are part of the text, so a removed dish stays marked even when its name is
        // drawn and the reversed cell is empty.
        if (item.removed)
            item.name = "X " + item.name + " X";
        item.description = text(line, "description");

        item.quantity = quantityText(ReadRules::numberOrZero(line, "qty"));
        // The sign comes from the modification alone, so qty has to be the bare size of the
        // change: 2 with "increased" prints "+2".
        if (modification == "increased")
            item.quantity = "+" + item.quantity;
        else if (modification == "decreased")
            item.quantity = "-" + item.quantity;
        quantities.texts.push_back(item.quantity);
    }
    // A quantity too wide for its column ("+1.50") widens it rather than split.
    const std::vector<int> widths = TableWidths::fit(EscPosEncoder(PaperSize::mm80), {quantities});
    for (const Item& item : items) {
        // Names and notes the printer's characters cannot hold (Arabic, for
        // one) are drawn; the kitchen has nothing else to know the dish by.
        const bool drawnName = !Latin1Text::fits(item.name);
        const bool drawnNote = !Latin1Text::fits(item.description);
        if (drawnName)
            CustomerReceipt::bodyLine(ticket, item.name);
        // Name "Tea" with note "hot" makes "Tea", line feed, "hot". A drawn name leaves just
        // "hot", or an empty cell beside the quantity when there is no note to print.
        std::string cell = drawnName ? std::string() : item.name;
        // The row continues a line feed's rest in the item's own column.
        if (!item.description.empty() && !drawnNote)
            cell += (cell.empty() ? "" : "\n") + item.description;
        ticket.row({{cell, widths[0], {.reverse = item.removed}},
                    {item.quantity, widths[1], {.align = EscPosAlign::center}}});
        // Drawn after the row, so the order stays name, quantity, note.
        if (drawnNote)
            CustomerReceipt::bodyLine(ticket, item.description);
    }
    ticket.rule();
    ticket.cut();
    return ticket;
}
