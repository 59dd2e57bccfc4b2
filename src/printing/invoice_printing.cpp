/*
 * Turns a sale's payload into kitchen tickets and customer receipts and sends them one after
 * another through a replaceable sender. The sold lines are first compared with the quantities
 * before an edit and given their product's name and kitchen, then grouped by kitchen, and the
 * groups are dealt out over the active kitchen printers. Receipts follow, made from the whole
 * payload. A ticket that a printer did not take is noted in the report and the run goes on, while
 * an exception from the sender ends the run and reaches the caller.
 */
#include "printing/invoice_printing.h"

#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "model/read_rules.h"
#include "printing/ticket_names.h"

#include <cmath>
#include <exception>
#include <map>
#include <optional>

namespace {

// A look-up that fails counts as a product the store no longer has: the line
// still reaches a kitchen, as "Unknown Product".
QCoro::Task<std::optional<ProductWithVariation>> productOf(TicketLookups* lookups, long long variationId) {
    // The await sits inside the try, so an error raised after the look-up was suspended is caught
    // here as well, and one bad product does not stop the other lines.
    try {
        co_return co_await lookups->productAndVariation(variationId);
    } catch (const std::exception& e) {
        Log::line("❌ Error fetching product of variation " + std::to_string(variationId) + ": " + e.what());
    }
    co_return std::nullopt;
}

// Without a product both name keys stay absent from the line rather than being set to null or an
// empty text.
void describe(Json& line, const std::optional<ProductWithVariation>& found) {
    if (!found)
        return;
    line["name"] = found->product.name;
    line["variation_name"] = found->variation.variationName;
}

// Quantities are sums of doubles: 0.1 + 0.2 is not exactly 0.3, and a plain == would report such a
// line as changed.
bool same(double a, double b) {
    return std::fabs(a - b) < 1e-9;
}

// Adds one entry per failed send, so two copies that both fail are listed twice. The report never
// has an entry without a reason: an empty one becomes "not printed".
void noteFailure(PrintReport& report, const TicketSendResult& sent, const char* ticket,
                 const SavedPrinter& printer) {
    if (!sent.printed)
        report.failures.push_back(
            PrintFailure{ticket, printer.label(), sent.reason.empty() ? "not printed" : sent.reason});
}

} // namespace

// A sender passed in replaces printing altogether. Otherwise the layouts are built once and copied
// into each send, so a ticket under way does not depend on the lambda that started it.
InvoicePrinting::InvoicePrinting(TicketLookups& lookups, Sender sender) : m_lookups(lookups) {
    if (sender) {
        m_sender = std::move(sender);
        return;
    }
    m_sender = [layouts = TicketLayouts::standard(lookups)](
                   Json data, SavedPrinter printer, std::string kind, bool modified, std::string title,
                   std::shared_ptr<UnreachablePrinters> unreachable, DrawerPulse pulse) {
        return DemoPrinter::_sendInvoiceToPrinter(std::move(data), std::move(printer), std::move(kind),
                                                  modified, std::move(title), layouts, std::move(unreachable),
                                                  pulse);
    };
}

// Reads the edit's id-to-quantity object into a list. A value that is not an object gives an empty
// list; a key or quantity that cannot be read counts as 0. When two keys come out as the same id,
// the later quantity replaces the earlier one but keeps its place in the list.
std::vector<std::pair<long long, double>> InvoicePrinting::previousQuantities(const Json& value) {
    std::vector<std::pair<long long, double>> previous;
    if (!value.is_object())
        return previous;
    for (auto it = value.begin(); it != value.end(); ++it) {
        const long long id = ReadRules::wholeNumber(it.key()).value_or(0);
        const double quantity = ReadRules::lenientNumber(ReadRules::textForm(&it.value())).value_or(0.0);
        auto known =
            std::find_if(previous.begin(), previous.end(), [id](const auto& p) { return p.first == id; });
        if (known != previous.end())
            known->second = quantity;
        else
            previous.emplace_back(id, quantity);
    }
    return previous;
}

// Builds the kitchen's lines in two parts: the sold lines in their own order, then, for an edited
// order, the variations that are no longer sold. Without `modified` each line is "unchanged" and
// keeps its full quantity.
QCoro::Task<std::vector<Json>>
InvoicePrinting::kitchenLines(std::vector<Json> products, bool modified,
                              std::vector<std::pair<long long, double>> previous, Json invoiceNo) {
    struct Line {
        long long variationId = 0;
        double quantity = 0;
    };
    std::vector<Line> sold;
    // Both maps must be complete before the comparison below, since a line can only be judged once
    // the variation's total and its last position are known.
    std::map<long long, double> totals;
    std::map<long long, size_t> lastLine;
    for (size_t i = 0; i < products.size(); ++i) {
        const Line line{ReadRules::requireWholeNumber(products[i], "variation_id"),
                        ReadRules::numberOrZero(products[i], "quantity")};
        totals[line.variationId] += line.quantity;
        lastLine[line.variationId] = i;
        sold.push_back(line);
    }

    // Started together, awaited in order.
    std::vector<QCoro::Task<std::optional<ProductWithVariation>>> lookUps;
    lookUps.reserve(sold.size());
    for (const Line& line : sold)
        lookUps.push_back(productOf(&m_lookups, line.variationId));

    // An absent variation is different from one with quantity 0: selling 2 of the first is
    // "added", selling 2 of the second is "increased" by 2.
    auto previousOf = [&previous](long long id) -> std::optional<double> {
        for (const auto& [key, quantity] : previous)
            if (key == id)
                return quantity;
        return std::nullopt;
    };

    std::vector<Json> lines;
    for (size_t i = 0; i < sold.size(); ++i) {
        const std::optional<ProductWithVariation> found = co_await std::move(lookUps[i]);
        const Line& line = sold[i];
        std::string modification = "unchanged";
        double quantity = line.quantity;
        if (modified) {
            // The stores keep one total per variation, so a variation on
            // several lines is compared as a whole; its last line carries
            // the change.
            const std::optional<double> before = previousOf(line.variationId);
            // With 5 before the edit and two lines of 3 and 4 now, the total is 7: the first line
            // stays "unchanged" with 3, and the last becomes "increased" with the difference, 2. A
            // variation unknown before marks each of its lines "added" with that line's own
            // quantity.
            const double now = totals[line.variationId];
            if (!before) {
                modification = "added";
            } else if (!same(now, *before) && lastLine[line.variationId] == i) {
                modification = now > *before ? "increased" : "decreased";
                quantity = std::fabs(now - *before);
            }
        }
        Json entry;
        entry["variation_id"] = line.variationId;
        entry["product_id"] = ReadRules::valueOrNull(products[i], "product_id");
        entry["qty"] = quantity;
        entry["modification"] = modification;
        describe(entry, found);
        entry["description"] = ReadRules::valueOrNull(products[i], "description");
        // Absent when the product was not found and null when it has no kitchen; the grouping in
        // printTelling puts both under kitchen 0.
        if (found)
            entry["kitchen_id"] = JsonUtil::orNull(found->product.kitchenId);
        lines.push_back(std::move(entry));
    }

    if (modified) {
        // Membership in `totals` decides, not the amount: a variation still on a line with
        // quantity 0 was handled above as a decrease and is not listed again as removed. A removed
        // entry carries the whole earlier quantity.
        for (const auto& [variationId, quantity] : previous) {
            if (totals.count(variationId))
                continue;
            const std::optional<ProductWithVariation> found = co_await productOf(&m_lookups, variationId);
            Json entry;
            entry["variation_id"] = variationId;
            if (found)
                entry["product_id"] = found->product.id;
            entry["qty"] = quantity;
            entry["modification"] = "removed";
            describe(entry, found);
            if (found)
                entry["kitchen_id"] = JsonUtil::orNull(found->product.kitchenId);
            entry["invoice_no"] = invoiceNo;
            lines.push_back(std::move(entry));
        }
    }
    co_return lines;
}

QCoro::Task<PrintReport> InvoicePrinting::print(Json payload, bool customer, bool modified,
                                                Json previousQuantities, std::string title,
                                                DrawerPulse pulse) {
    // An empty `starts` means that nobody is told when a ticket begins.
    return printTelling(std::move(payload), customer, modified, std::move(previousQuantities),
                        std::move(title), pulse, {});
}

QCoro::Task<PrintReport> InvoicePrinting::printTelling(Json payload, bool customer, bool modified,
                                                       Json previousQuantities, std::string title,
                                                       DrawerPulse pulse, TicketStarts starts) {
    // Called right before each send, so a kitchen ticket skipped as unchanged is not announced.
    const auto starting = [&starts](Ticket ticket) {
        if (starts)
            starts(ticket);
    };
    PrintReport report;
    Log::line("Print Title Starting " + title);
    Log::line("🔹 Existing variation in final print invoice: " + previousQuantities.dump());
    const std::vector<std::string> saved =
        Settings::instance().getStringList(SettingsKeys::savedPrinters).value_or(std::vector<std::string>{});
    // The report returned here has no failures although nothing was printed, so an empty failure
    // list alone does not prove that a ticket came out.
    if (saved.empty()) {
        Log::line("❌ No saved printers available.");
        co_return report;
    }
    const std::vector<SavedPrinter> printers = SavedPrinter::loadAll();
    // The class name is needed because the parameter of the same name hides the function.
    const std::vector<std::pair<long long, double>> previous =
        InvoicePrinting::previousQuantities(previousQuantities);
    // A payload without a usable "sells" object becomes an empty one, which skips the kitchen
    // part; receipts are still sent with the payload as it came.
    const Json found = ReadRules::valueOrNull(payload, "sells");
    const Json sells = found.is_object() ? found : Json::object();
    const Json invoiceNo = ReadRules::valueOrNull(sells, "invoice_no");
    // One connect timeout per unreachable printer in this run.
    const auto unreachable = std::make_shared<UnreachablePrinters>();

    if (!ReadRules::valueOrNull(sells, "products").is_null()) {
        const TicketNames names = co_await TicketNames::lookUp(sells, m_lookups);
        const std::vector<Json> lines =
            co_await kitchenLines(ReadRules::objectList(sells, "products"), modified, previous, invoiceNo);
        Log::line("📦 Kitchen Print Data: " + Json(lines).dump());

        // A list rather than a map keeps the kitchens in the order their first line appears, and
        // that order decides the printer below. Lines without a kitchen share the group of kitchen
        // 0.
        std::vector<std::pair<Json, std::vector<Json>>> groups;
        for (const Json& line : lines) {
            const Json kitchen =
                line.contains("kitchen_id") && !line["kitchen_id"].is_null() ? line["kitchen_id"] : Json(0);
            auto group =
                std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == kitchen; });
            if (group == groups.end())
                groups.emplace_back(kitchen, std::vector<Json>{line});
            else
                group->second.push_back(line);
        }

        std::vector<SavedPrinter> kitchens;
        for (const SavedPrinter& printer : printers)
            if (printer.active() && printer.kitchen())
                kitchens.push_back(printer);
        if (kitchens.empty()) {
            Log::line("⚠️ No active kitchen printers found.");
        } else {
            Json printerNames = Json::array();
            for (const SavedPrinter& printer : kitchens)
                printerNames.push_back(printer.name());
            Log::line("🖨️ Active kitchen printers found: " + printerNames.dump());
            for (size_t i = 0; i < groups.size(); ++i) {
                // Groups are dealt out in turn by their position, not by their kitchen id: with
                // two printers, groups 0 and 2 go to the first and group 1 to the second. Printers
                // beyond the number of groups get nothing.
                const SavedPrinter& printer = kitchens[i % kitchens.size()];
                const auto& [kitchenId, groupLines] = groups[i];
                Log::line("🔹 Assigning Kitchen ID " + kitchenId.dump() + " to Printer: " + printer.name());
                Json ticket;
                ticket["kitchen_print_data"] = groupLines;
                ticket["invoice_no"] = invoiceNo;
                ticket["kitchen_id"] = kitchenId;
                ticket["type_of_service"] = names.service;
                ticket["waiter_name"] = names.waiter;
                ticket["table_name"] = names.table;
                // Judged for the group as a whole: one changed line is enough to print the ticket
                // with its unchanged lines too.
                const bool changed = std::any_of(groupLines.begin(), groupLines.end(), [](const Json& line) {
                    return line.value("modification", "unchanged") != "unchanged";
                });
                for (long long copy = 0; copy < printer.kitchenCopies(1); ++copy) {
                    Log::line("The Kitchen Payload was " + ticket.dump());
                    // `modified` has to be tested as well, because on a new sale each line is
                    // "unchanged" and must still print.
                    if (modified && !changed) {
                        Log::line("All items unchanged, skipping kitchen print.");
                        continue;
                    }
                    starting(Ticket::kitchen);
                    // Each copy is sent and awaited on its own, so copies do not overlap, and a
                    // failed one is noted without holding back the next.
                    const TicketSendResult sent =
                        co_await m_sender(ticket, printer, "Kitchen", modified, title, unreachable, pulse);
                    noteFailure(report, sent, "Kitchen ticket", printer);
                }
            }
        }
    }

    // Runs even when the sale had no products or no kitchen printer was found. A printer marked
    // for both roles gets its receipts here after its kitchen tickets, and the shared
    // `unreachable` list spares it a second connect timeout.
    for (const SavedPrinter& printer : printers) {
        if (!printer.active() || !printer.customer() || !customer)
            continue;
        // A count of 0 or less sends no receipt to this printer and adds no failure.
        for (long long copy = 0; copy < printer.customerCopies(1); ++copy) {
            Log::line("🖨️ Printing Customer Invoice... " + payload.dump());
            starting(Ticket::receipt);
            const TicketSendResult sent =
                co_await m_sender(payload, printer, "Customer", modified, title, unreachable, pulse);
            noteFailure(report, sent, "Receipt", printer);
        }
    }
    co_return report;
}
