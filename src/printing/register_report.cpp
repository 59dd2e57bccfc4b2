/*
 * Lays out the register closing ticket, turns it into bytes and delivers them to one saved
 * printer. For a combined report the past registers are first merged into a single model, which
 * then goes through the same layout as a lone register. The layout yields ticket operations, the
 * encoder makes bytes of them, and the sending step takes only those bytes and the printer's
 * record. Nothing is kept between calls, so the caller carries each result to the next step.
 */
#include "printing/register_report.h"

#include "helpers/clock.h"
#include "helpers/log.h"
#include "model/read_rules.h"
#include "printing/network_printer.h"
#include "printing/raw_printer.h"
#include "printing/table_widths.h"
#include "printing/ticket_transport.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace {

// Every range lies below 0x10000, so testing UTF-16 units one by one is enough: a surrogate half
// (0xD800 to 0xDFFF) matches none of them, and characters stored as pairs stay whole.
bool isArabic(char32_t c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

std::string amount(std::optional<double> value) {
    return JsonUtil::fixed2(value.value_or(0));
}

std::string hyphens(int count) {
    return std::string(static_cast<size_t>(count), '-');
}

// A member printed as a name: absent or null is none, a text itself, any
// other value its JSON form.
std::optional<std::string> nameOf(const Json& map, const char* key) {
    if (!map.is_object())
        return std::nullopt;
    auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    // An empty text comes back as a value, not as none, so it prints blank instead of "N/A". A
    // number such as 12 comes back as "12".
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The pointer leads into the map itself, so it is good only while that map lives unchanged. A
// member holding null still gives a pointer; nullptr means the key is absent or the value is no
// object.
const Json* memberOf(const Json& map, const char* key) {
    if (!map.is_object())
        return nullptr;
    auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

// A vendor or product id: a whole number, or one written as text; 0 otherwise.
long long idOf(const Json& record, const char* key) {
    const Json* value = memberOf(record, key);
    if (!value || value->is_null())
        return 0;
    if (value->is_number_integer())
        return value->get<long long>();
    const std::string text = value->is_string() ? value->get<std::string>() : value->dump();
    long long id = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, id);
    // The number has to use up the whole text: "12" gives 12, while "12a", "1.5", an empty text
    // and a value too large for the type give 0.
    return ec == std::errc() && ptr == end && !text.empty() ? id : 0;
}

} // namespace

std::string RegisterReport::_removeArabic(std::string_view text) {
    // The length is passed along because a string_view need not end in a null character.
    const QString source = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QString kept;
    kept.reserve(source.size());
    for (const QChar c : source)
        if (!isArabic(c.unicode()))
            kept += c;
    return kept.toStdString();
}

// Only an absent text becomes "N/A". A text made up entirely of Arabic letters comes out empty.
std::string RegisterReport::_sanitizeText(const std::optional<std::string>& text) {
    return text ? _removeArabic(*text) : std::string("N/A");
}

std::string RegisterReport::_formatAmount(const Json* value) {
    if (!value)
        return "0.00";
    if (value->is_number())
        return JsonUtil::fixed2(value->get<double>());
    if (value->is_string()) {
        // A text that does not read as a number falls through to the "0.00" at the end, so a bad
        // figure never stops the report.
        if (const auto number = ReadRules::decimalNumber(value->get<std::string>()))
            return JsonUtil::fixed2(*number);
    }
    return "0.00";
}

// With no initial value and the values 10, absent and 5.5 the result is 15.5. The result is a
// plain number, so a figure missing from every register becomes 0 in the combined model.
double RegisterReport::_sumValues(std::optional<double> initial,
                                  const std::vector<std::optional<double>>& values) {
    double sum = initial.value_or(0);
    for (const auto& value : values)
        sum += value.value_or(0);
    return sum;
}

// Names are not compared: a user who closed two of the registers is listed twice. When no register
// has a name the result is an empty text, not an absent one.
std::string RegisterReport::_combineUsernames(const std::optional<std::string>& current,
                                              const std::vector<RegisterModel>& past) {
    std::string joined;
    const auto add = [&joined](const std::optional<std::string>& name) {
        if (!name)
            return;
        if (!joined.empty())
            joined += ", ";
        joined += *name;
    };
    add(current);
    for (const auto& registerModel : past)
        add(registerModel.username);
    return joined;
}

std::optional<std::vector<RegisterModel::LabelAmounts>> RegisterReport::_combineOnlineSalesBreakdown(
    const std::optional<std::vector<RegisterModel::LabelAmounts>>& currentBreakdown,
    const std::vector<RegisterModel>& past) {
    // A list of pairs, not a map: the labels print in the order they came.
    RegisterModel::LabelAmounts merged;
    // Labels are matched exactly, and groups within a breakdown are flattened into the one list. A
    // current breakdown of A 10, B 5 and a past one of B 2, C 1 merge to A 10, B 7, C 1.
    const auto add = [&merged](const std::optional<std::vector<RegisterModel::LabelAmounts>>& breakdown) {
        if (!breakdown)
            return;
        for (const auto& amounts : *breakdown)
            for (const auto& [label, value] : amounts) {
                auto it = std::find_if(merged.begin(), merged.end(),
                                       [&label](const auto& entry) { return entry.first == label; });
                if (it == merged.end())
                    merged.emplace_back(label, value);
                else
                    it->second += value;
            }
    };
    add(currentBreakdown);
    for (const auto& registerModel : past)
        add(registerModel.onlineSalesBreakdown);
    if (merged.empty())
        return std::nullopt;
    // The merged labels form a single group, wrapped in an outer list because the model's field
    // holds a list of groups.
    return std::vector<RegisterModel::LabelAmounts>{std::move(merged)};
}

// Fields are carried over one by one, and one not named here keeps the value a new RegisterModel
// starts with. An amount added to the model therefore needs its own line below, or the combined
// ticket will not show its sum.
RegisterModel RegisterReport::_combineRegisters(const RegisterModel& current,
                                                const std::vector<RegisterModel>& past) {
    RegisterModel combined;
    combined.openDate = current.openDate;
    combined.closedDate = current.closedDate;
    combined.name = current.name;
    combined.userType = current.userType;
    // Taken from the current register alone, unlike the amounts below, which are added up over all
    // registers.
    combined.openingBalance = current.openingBalance;
    combined.username = _combineUsernames(current.username, past);

    // Takes a pointer to a model field and adds that field over the current and past registers.
    // The parameter is generic, and each value is converted to an optional, so plain and optional
    // amounts can share the same path.
    const auto sum = [&current, &past](auto member) {
        std::vector<std::optional<double>> values;
        values.reserve(past.size());
        for (const auto& registerModel : past)
            values.push_back(std::optional<double>(registerModel.*member));
        return _sumValues(std::optional<double>(current.*member), values);
    };
    combined.totalCashSales = sum(&RegisterModel::totalCashSales);
    combined.totalCardSales = sum(&RegisterModel::totalCardSales);
    combined.totalOnlineSales = sum(&RegisterModel::totalOnlineSales);
    combined.creditSale = sum(&RegisterModel::creditSale);
    combined.totalSale = sum(&RegisterModel::totalSale);
    combined.totalRefund = sum(&RegisterModel::totalRefund);
    combined.creditReceived = sum(&RegisterModel::creditReceived);
    combined.supplierPayment = sum(&RegisterModel::supplierPayment);
    combined.supplierPaymentByCash = sum(&RegisterModel::supplierPaymentByCash);
    combined.expense = sum(&RegisterModel::expense);
    combined.expenseByCash = sum(&RegisterModel::expenseByCash);
    combined.expectedCashInHand = sum(&RegisterModel::expectedCashInHand);
    combined.onlineSalesBreakdown = _combineOnlineSalesBreakdown(current.onlineSalesBreakdown, past);
    // Detail sections belong to one register only.
    combined.transactionDetails = std::nullopt;
    return combined;
}

// The order of the calls is the order on paper. Missing names and dates print as "N/A" and missing
// amounts as 0.00, so the main lines are always there, while the detail sections appear only when
// they have data.
EscPosTicket RegisterReport::layout(const RegisterModel& r, const std::string& title,
                                    bool printProductDetails) {
    const EscPosStyle plain{};
    const EscPosStyle bold{.bold = true};
    const EscPosStyle centred{.align = EscPosAlign::center};
    const EscPosStyle heading{.align = EscPosAlign::center, .bold = true};
    const auto date = [](const std::optional<DateTime>& value) -> std::string {
        return value ? value->toSpaced() : "N/A";
    };

    EscPosTicket t;
    t.text(_removeArabic(title),
           EscPosStyle{.align = EscPosAlign::center, .bold = true, .width = 2, .height = 2});
    t.text("Closed By: " + _sanitizeText(r.username), plain);
    t.text("User Type: " + _sanitizeText(r.userType), plain);
    t.text("Register Name: " + _sanitizeText(r.name), plain);
    t.text("Open Date: " + date(r.openDate), plain);
    t.text("Closed Date: " + date(r.closedDate), plain);
    t.text(hyphens(32), centred);
    t.text("Opening Balance: QR " + amount(r.openingBalance), bold);
    t.text("Total Cash Sales: QR " + JsonUtil::fixed2(r.totalCashSales), plain);
    t.text("Total Card Sales: QR " + JsonUtil::fixed2(r.totalCardSales), plain);
    t.text("Total Online Sales: QR " + amount(r.totalOnlineSales), plain);
    if (r.onlineSalesBreakdown)
        for (const auto& amounts : *r.onlineSalesBreakdown)
            for (const auto& [label, value] : amounts)
                t.text("     " + _removeArabic(label) + " : QR " + JsonUtil::fixed2(value), plain);
    t.text("Credit Sale: QR " + amount(r.creditSale), plain);
    t.text("Total Sale: QR " + amount(r.totalSale), bold);
    t.text("Total Refund:: QR " + amount(r.totalRefund), plain);
    t.text("Credit Received:: QR " + amount(r.creditReceived), plain);
    t.text("Supplier Payment: QR " + amount(r.supplierPayment), plain);
    t.text("Expense: QR " + amount(r.expense), plain);
    t.text("Expense (Cash): QR " + amount(r.expenseByCash), plain);
    t.text(hyphens(32), centred);

    // Once the object has any member all three lines print, with 0.00 for a missing one: an object
    // holding only total_tax 3.5 gives 3.50, 0.00 and 0.00.
    if (r.transactionDetails && r.transactionDetails->is_object() && !r.transactionDetails->empty()) {
        const Json& details = *r.transactionDetails;
        t.text("TRANSACTION SUMMARY", heading);
        t.text("Total Tax: QR " + _formatAmount(memberOf(details, "total_tax")), plain);
        t.text("Total Discount: QR " + _formatAmount(memberOf(details, "total_discount")), plain);
        t.text("Total Shipping: QR " + _formatAmount(memberOf(details, "total_shipping_charges")), plain);
        t.text(hyphens(32), centred);
    }

    // The caller's flag governs this section only; the service types further down print whenever
    // the register has them.
    if (printProductDetails && r.productDetails && !r.productDetails->empty()) {
        // Figures too wide for their columns widen them, so none is split; the
        // amount keeps a blank from the quantity beside it.
        TableWidths::Figures quantities{3, {"Qty"}, 0}, amounts{3, {"Amount"}, 1};
        // The figures are formatted before any row is laid out, since the column widths depend on
        // the longest of them. The same texts are printed later, so what was measured is what
        // appears.
        for (const Json& product : *r.productDetails) {
            quantities.texts.push_back(_formatAmount(memberOf(product, "total_quantity")));
            amounts.texts.push_back("QR " + _formatAmount(memberOf(product, "total_amount")));
        }
        // The result is read as the name column first, then the figure columns in the order
        // passed. The fit is made for 58 mm paper, whichever encoder later turns the ticket into
        // bytes.
        const std::vector<int> widths =
            TableWidths::fit(EscPosEncoder(PaperSize::mm58), {quantities, amounts});
        t.text("PRODUCT DETAILS", heading);
        t.row({{"Product", widths[0], EscPosStyle{.bold = true}},
               {"Qty", widths[1], EscPosStyle{.align = EscPosAlign::right, .bold = true}},
               {"Amount", widths[2], EscPosStyle{.align = EscPosAlign::right, .bold = true}}});
        // Entry 0 of each figure list is the column heading, so product i has its figures at i +
        // 1: the first product reads entry 1. The lists and the products must stay in step.
        for (size_t i = 0; i < r.productDetails->size(); ++i) {
            const Json& product = (*r.productDetails)[i];
            t.row({{_sanitizeText(nameOf(product, "product_name")), widths[0], plain},
                   {quantities.texts[i + 1], widths[1], EscPosStyle{.align = EscPosAlign::right}},
                   {amounts.texts[i + 1], widths[2], EscPosStyle{.align = EscPosAlign::right}}});
            // The line is left out when the product has no sku or a null one.
            if (const auto sku = nameOf(product, "sku"))
                t.text("SKU: " + _sanitizeText(sku), EscPosStyle{.font = EscPosFont::b});
        }
        t.text(hyphens(28), centred);
    }

    if (r.typesOfServiceDetails && !r.typesOfServiceDetails->empty()) {
        TableWidths::Figures amounts{4, {"Amount"}, 0};
        // Works as in the product table: the heading holds entry 0, so the amount of service i is
        // found at i + 1 when the rows are written.
        for (const Json& service : *r.typesOfServiceDetails)
            amounts.texts.push_back("QR " + _formatAmount(memberOf(service, "total_sales")));
        const std::vector<int> widths = TableWidths::fit(EscPosEncoder(PaperSize::mm58), {amounts});
        t.text("SALES BY SERVICE TYPE", heading);
        t.row({{"Service Type", widths[0], EscPosStyle{.bold = true}},
               {"Amount", widths[1], EscPosStyle{.align = EscPosAlign::right, .bold = true}}});
        for (size_t i = 0; i < r.typesOfServiceDetails->size(); ++i)
            t.row({{_sanitizeText(nameOf((*r.typesOfServiceDetails)[i], "types_of_service_name")), widths[0],
                    plain},
                   {amounts.texts[i + 1], widths[1], EscPosStyle{.align = EscPosAlign::right}}});
        t.text(hyphens(28), centred);
    }

    t.text("Expected Cash In Hand: QR " + JsonUtil::fixed2(r.expectedCashInHand), bold);
    t.text("Expense: QR " + amount(r.expense), bold);
    // The time is read while laying out, not when the ticket is encoded or sent, so bytes sent a
    // second time carry the same time.
    t.text("Printed: " + Clock::localNow().format("yyyy-MM-dd HH:mm"), centred);
    // The feed has to come before the cut, so that blank paper follows the last line on this
    // ticket and not on the next.
    t.feed(2);
    t.cut();
    return t;
}

// The content is settled by the layout; the generator only decides how it is expressed in bytes.
QByteArray RegisterReport::_generateRegisterDetails(const EscPosEncoder& generator,
                                                    const RegisterModel& registerModel,
                                                    const std::string& title, bool printProductDetails) {
    return generator.encode(layout(registerModel, title, printProductDetails));
}

// Both parameters are taken by value because the coroutine suspends while it connects and sends:
// references to a caller's temporaries could dangle by then. Completing without an exception is
// the only sign of success.
QCoro::Task<void> RegisterReport::_sendToPrinter(SavedPrinter printer, QByteArray bytes) {
    // Declared outside the try block so that the handler can still name the target.
    std::string where;
    try {
        // The address alone decides the route: a record with a non-blank address goes over the
        // network even if it also names an installed printer.
        if (printer.isNetwork()) {
            const std::string ip = printer.ip();
            const long long port = printer.port();
            where = "network printer " + ip + ":" + std::to_string(port);
            Log::line("DEBUG: Connecting to network printer at " + ip + ":" + std::to_string(port));
            NetworkPrinter network(TicketTransport::connectTimeout());
            const PosPrintResult result = co_await network.connect(ip, port);
            Log::line("DEBUG: Connection result: " + result.msg());
            if (!result.isSuccess())
                throw std::runtime_error("Failed to connect to network printer: " + result.msg());
            // Sent means every byte left and the printer kept the connection
            // for the hold: a reset may have lost the ticket.
            std::optional<std::string> failure = co_await network.rawBytes(bytes);
            // The hold is skipped when sending has already failed, so the first reason is the one
            // reported.
            if (!failure)
                failure = co_await network.hold(TicketTransport::holdAfterLastByte);
            // The connection is closed before the failure is examined, so a failed send and a good
            // one both pass through here.
            network.disconnect();
            if (failure)
                throw std::runtime_error("Failed to send to network printer: " + *failure);
            Log::line("DEBUG: Printing to network printer successful");
        } else {
            const Json& record = printer.json();
            // The ids serve the log line only; the printer is opened by name. Records made by
            // SavedPrinter::installed hold null ids and show as 0.
            Log::line("DEBUG: Using USB printer - VendorID: " + std::to_string(idOf(record, "vendorId")) +
                      ", ProductID: " + std::to_string(idOf(record, "productId")));
            // The stand-by name applies only when the key is missing. A name that is present but
            // not a text reads as empty.
            const std::string name = record.contains("name") ? printer.name() : "USB Printer";
            where = "installed printer " + name;
            const RawPrinter installed = co_await RawPrinter::open(name);
            if (!installed.isOpen())
                throw std::runtime_error("Failed to connect to USB printer");
            const std::string document = "Register Report";
            const RawJobResult job = co_await installed.printBytes(bytes, document);
            if (!job.ok)
                throw std::runtime_error("Failed to print to USB printer: " + name + " (" + job.error + ")");
            Log::line("DEBUG: Printing to USB printer successful");
        }
    } catch (const std::exception& e) {
        // Failures from both routes end here and leave as one kind of exception, so callers need a
        // single handler. An unopened queue, for example, arrives as "Printer error: Exception:
        // Failed to connect to USB printer".
        const std::string failure = JsonUtil::exceptionText(e);
        Log::line("❌ Printer error: " + failure);
        Log::line("❌ Stack trace: RegisterReport::_sendToPrinter to the " + where);
        throw std::runtime_error("Printer error: " + failure);
    }
}
