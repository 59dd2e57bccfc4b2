/*
 * Builds the receipt of one sale as a list of ticket operations, appended in the order they appear
 * on paper. Text with Arabic goes through drawn() and becomes a picture; other text is added as
 * plain rows. Lookups are awaited where their result is needed, and a failed shop or customer
 * lookup is logged and leaves a default in place. The products are walked twice: first to format
 * every figure and fit the column widths, then to print the rows with those widths. Sums from the
 * second walk feed the totals at the end.
 */
#include "printing/customer_receipt.h"

#include "helpers/clock.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "model/read_rules.h"
#include "printing/arabic_text.h"
#include "printing/escpos_encoder.h"
#include "printing/latin1_text.h"
#include "printing/table_widths.h"
#include "printing/ticket_names.h"

#include <QImage>
#include <QLocale>
#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <exception>

namespace {

// Sizes are nominal, and ArabicText uses 0.7 of them: the shop name is set at 35 pixels in a
// picture 45 high, a body line at 24.5 in one 30 high.
constexpr int nameHeight = 45;
constexpr double nameSize = 50;
constexpr int bodyHeight = 30;
constexpr double bodySize = 35;
constexpr int receiptDots = 576;

// One string drawn as a single picture. Its blanks are fixed spacing and do not follow the widths
// computed for the text columns.
const char* const tableHeader =
    "اجمالي           سعر         العدد                                       المنتج";

void drawn(EscPosTicket& ticket, const std::string& text, int height, ArabicText::Align align, double size) {
    if (std::optional<QImage> picture = ArabicText::render(text, height, align, size))
        ticket.image(std::move(*picture), EscPosAlign::left, text);
}

// A base64 image file; nothing when it does not decode as an image.
std::optional<QImage> decodedImage(const std::string& base64) {
    // Strict decoding: without the abort flag Qt skips characters outside the base64 alphabet and
    // would return bytes for almost any text.
    const auto bytes = QByteArray::fromBase64Encoding(QByteArray::fromStdString(base64),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(*bytes))
        return std::nullopt;
    return image;
}

// Adds up the received amounts of all payments. Payments that are missing or not an array give 0,
// which build prints as a credit sale.
double amountReceived(const Json& sells) {
    const Json payments = ReadRules::valueOrNull(sells, "payments");
    if (!payments.is_array())
        return 0;
    double sum = 0;
    for (const Json& payment : payments)
        if (payment.is_object())
            sum += ReadRules::numberOrZero(payment, "amountReceived");
    return sum;
}

// The Arabic name: base64 of its UTF-8 bytes as the store keeps it, or the
// plain text where the back office gave it so (it is no base64, or does not
// decode to UTF-8 text).
std::string arabicName(const Json& line) {
    const std::optional<std::string> encoded = ReadRules::optString(line, "product_name_arabic");
    if (!encoded)
        return {};
    // Starts as the stored text and is replaced only when both decoding steps succeed. Plain
    // Arabic letters lie outside the base64 alphabet, so such a name is kept as it is.
    std::string name = *encoded;
    const auto bytes = QByteArray::fromBase64Encoding(QByteArray::fromStdString(*encoded),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    if (bytes) {
        // Stateless makes a sequence cut off at the end count as an error at once instead of being
        // held for a next call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // decode() is lazy: the conversion to QString does the work, so hasError() is meaningful
        // only after this line.
        const QString decoded = utf8.decode(bytes.decoded);
        if (!utf8.hasError())
            name = decoded.toStdString();
    }
    // A name of blanks alone becomes empty, so the caller adds no line for it.
    return QString::fromStdString(name).trimmed().isEmpty() ? std::string() : name;
}

bool isBlank(const std::string& text) {
    return QString::fromStdString(text).trimmed().isEmpty();
}

} // namespace

void CustomerReceipt::bodyLine(EscPosTicket& ticket, const std::string& text) {
    drawn(ticket, text, bodyHeight, ArabicText::Align::left, bodySize);
}

// Walks the name twice, once per kind of character. For "Cafe قهوة Doha" the first pass gives
// "Cafe" and "Doha", the second "قهوة". A name without Arabic is returned whole and untrimmed.
std::vector<std::string> CustomerReceipt::nameLines(const std::string& name) {
    if (!ArabicText::containsArabic(name))
        return {name};
    const QString text = QString::fromStdString(name);
    auto arabic = [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; };
    std::vector<std::string> lines;
    auto runs = [&](auto inRun) {
        QString run;
        // Ends the current run. Blank runs are dropped; the Arabic pass produces them from the
        // spaces between Latin words.
        auto flush = [&]() {
            const QString trimmed = run.trimmed();
            if (!trimmed.isEmpty())
                lines.push_back(trimmed.toStdString());
            run.clear();
        };
        for (const QChar c : text) {
            if (inRun(c))
                run += c;
            else
                flush();
        }
        // A run that reaches the end of the name has no following character to end it.
        flush();
    };
    runs([&](QChar c) { return !arabic(c); });
    // Spaces belong to Arabic runs too, so an Arabic name of several words stays on one line.
    runs([&](QChar c) { return arabic(c) || c.isSpace(); });
    return lines;
}

std::string CustomerReceipt::quantityText(double quantity) {
    // Infinity and NaN have no decimals, so they bypass the trimming below.
    if (!std::isfinite(quantity))
        return JsonUtil::numberText(quantity);
    // A weighed line's kilograms: rounded to whole numbers, quantity times
    // price no longer gave the line's total on paper.
    std::string text = JsonUtil::fixedDecimals(quantity, 3);
    // The decimal point stops the search, so zeros of the whole part survive: 10 becomes "10.000",
    // then "10.", then "10", while 0.5 becomes "0.500", then "0.5".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

// Rounding first removes binary noise from the subtraction: 12.3 - 10 is 2.3000000000000007, which
// becomes "2.30" and is read back as 2.3.
std::string CustomerReceipt::discountText(double difference) {
    const std::string rounded = JsonUtil::fixed2(difference);
    double value = 0;
    // from_chars: the process's locale may write its decimals with a comma.
    if (std::from_chars(rounded.data(), rounded.data() + rounded.size(), value).ec != std::errc())
        return rounded;
    return JsonUtil::numberText(value);
}

// The arguments are taken by value because they must last across the awaits. The receipt object
// and its lookups are only referred to, so both have to outlive the returned task.
QCoro::Task<EscPosTicket> CustomerReceipt::build(Json payload, std::string title, DrawerPulse pulse) {
    Settings& settings = Settings::instance();
    const Json found = ReadRules::valueOrNull(payload, "sells");
    // A missing or non-object sale becomes an empty object, so the reads below fall back to their
    // defaults.
    const Json sells = found.is_object() ? found : Json::object();
    EscPosTicket ticket;

    // Always written, an empty title too: it sets the style the logo's bytes
    // are written against.
    ticket.text(title, titleBand);

    // Only the first image of the list is printed, and a logo that cannot be decoded does not stop
    // the receipt.
    const std::vector<std::string> logos =
        settings.getStringList(SettingsKeys::imageBase64List).value_or(std::vector<std::string>{});
    if (logos.empty()) {
        Log::line("No image found in imageBase64List.");
    } else if (std::optional<QImage> logo = decodedImage(logos.front())) {
        ticket.image(std::move(*logo), EscPosAlign::center);
    } else {
        Log::line("Failed to decode image.");
    }

    std::string shopName = settings.getString(SettingsKeys::companyName, SettingsKeys::companyNameDefault);
    std::optional<std::string> phone;
    if (const std::optional<long long> locationId = settings.getInt(SettingsKeys::selectedLocationId)) {
        // The name from the settings stays in place when the location is not found or its lookup
        // throws.
        try {
            if (const std::optional<BusinessLocation> location =
                    co_await m_lookups.businessLocation(*locationId)) {
                shopName = location->name;
                phone = location->mobile;
            }
        } catch (const std::exception& e) {
            Log::line(std::string("❌ Error fetching business location: ") + e.what());
        }
    }
    for (const std::string& line : nameLines(shopName))
        drawn(ticket, line, nameHeight, ArabicText::Align::center, nameSize);
    // A stored number of "000" is treated as no phone number.
    if (phone && *phone != "000")
        ticket.text(*phone, {.align = EscPosAlign::center});
    ticket.feed(1);

    std::string customer = "Walk-in Customer";
    const std::optional<long long> contactId =
        ReadRules::wholeNumberOf(ReadRules::valueOrNull(sells, "contact_id"));
    // Contact 1 keeps the walk-in name without a lookup, as does a sale with no usable contact id.
    if (contactId && *contactId != 1) {
        try {
            const std::string firstName = co_await m_lookups.contactFirstName(*contactId);
            if (!firstName.empty())
                customer = firstName;
        } catch (const std::exception& e) {
            Log::line(std::string("❌ Error fetching customer: ") + e.what());
        }
    }
    // The time is that of building the ticket, not one read from the sale. The C locale keeps the
    // digits independent of the system's language.
    const std::string date =
        QLocale::c()
            .toString(Clock::localNow().toQDateTime(), QStringLiteral("yyyy-MM-dd HH:mm"))
            .toStdString();
    bodyLine(ticket, "  Invoice No: " + ReadRules::textOr(sells, "invoice_no", "N/A") + " رقم الفاتورة ");
    bodyLine(ticket, "  Customer: " + customer + " الزبون ");
    bodyLine(ticket, "  Date: " + date + " التاريخ  ");

    // Not inside a try block, unlike the two lookups above: an exception here ends the build.
    const TicketNames names = co_await TicketNames::lookUp(sells, m_lookups);
    if (!names.waiter.empty() || !names.table.empty()) {
        ticket.row({{names.waiter.empty() ? " " : "Waiter: " + names.waiter, 6},
                    {names.table.empty() ? "" : "Table: " + names.table, 6}});
        // The labels use the same halves as the row above, dots 0 to 288 and 288 to 576, so each
        // stands under its own cell even when the other is absent.
        std::vector<ArabicText::Label> labels;
        // Text counterpart of the picture, handed to the ticket as drawn() does with its text; the
        // full stops mirror those at the picture's ends.
        std::string source = ".";
        if (!names.waiter.empty()) {
            labels.push_back({"النادل", 0, receiptDots / 2});
            source += "النادل";
        }
        source += "    ";
        if (!names.table.empty()) {
            labels.push_back({"الطاولة", receiptDots / 2, receiptDots / 2});
            source += "الطاولة";
        }
        source += ".";
        if (std::optional<QImage> picture = ArabicText::renderLabels(labels, bodyHeight, bodySize))
            ticket.image(std::move(*picture), EscPosAlign::left, source);
    }

    const double received = amountReceived(sells);
    // Depends on the sum alone: no payments and payments of zero both print as credit.
    const std::string credit = received == 0 ? "Credit Sale" : "";
    const std::string payMethod = ReadRules::textOrEmpty(sells, "pay_method_label");
    if (!names.service.empty() || !credit.empty() || !payMethod.empty())
        ticket.row({{names.service, 4, {.bold = true}},
                    {credit, 4, {.align = EscPosAlign::center, .bold = true}},
                    {payMethod, 4, {.align = EscPosAlign::right, .bold = true}}});
    ticket.rule();

    const std::vector<Json> lines = ReadRules::objectList(sells, "products");
    // Keeps each line's formatted cells, so the texts measured for the widths are exactly those
    // printed later.
    struct ItemRow {
        double quantity = 0, price = 0;
        std::string item, qtyText, priceText, totalText;
    };
    std::vector<ItemRow> rows;
    // Each list of texts starts with its column heading, so the heading is fitted along with the
    // figures.
    TableWidths::Figures quantities{2, {"Qty"}, 1}, prices{2, {"Price"}, 1}, totals{2, {"Total"}, 0};
    for (const Json& line : lines) {
        std::string item = ReadRules::textOr(line, "product_name", "Unknown");
        const std::string variation = ReadRules::textOrEmpty(line, "variation_name");
        // A variation named "DUMMY" is not added to the item name.
        if (!variation.empty() && variation != "DUMMY")
            item += " - " + variation;
        // A line without a quantity counts as one piece; one without a price counts as 0.
        const double quantity = ReadRules::optNumber(line, "quantity").value_or(1.0);
        const double price = ReadRules::numberOrZero(line, "unit_price_inc_tax");
        // The total is computed from the unrounded price: 3 pieces at 0.333 show a price of 0.33
        // and a total of 1.00.
        ItemRow& row =
            rows.emplace_back(ItemRow{quantity, price, item, quantityText(quantity), JsonUtil::fixed2(price),
                                      JsonUtil::fixed2(price * quantity)});
        quantities.texts.push_back(row.qtyText);
        prices.texts.push_back(row.priceText);
        totals.texts.push_back(row.totalText);
    }
    // Amounts too wide for their columns widen them, so none is split.
    const std::vector<int> widths =
        TableWidths::fit(EscPosEncoder(PaperSize::mm80), {quantities, prices, totals});
    ticket.row({{"Item", widths[0]}, {"Qty", widths[1]}, {"Price", widths[2]}, {"Total", widths[3]}});
    bodyLine(ticket, tableHeader);
    ticket.rule();

    double totalQuantity = 0;
    double subtotal = 0;
    // rows holds one entry per line in the same order, so one index serves both.
    for (size_t i = 0; i < lines.size(); ++i) {
        const Json& line = lines[i];
        const ItemRow& row = rows[i];
        const double quantity = row.quantity;
        const double price = row.price;
        // A missing unit_price reads as 0, which is not above a normal price, so no discount line
        // appears for it.
        const double before = ReadRules::numberOrZero(line, "unit_price");
        // A name the printer's characters cannot hold is drawn above its figures.
        const bool drawnName = !Latin1Text::fits(row.item);
        if (drawnName)
            bodyLine(ticket, row.item);
        // With a drawn name the item cell stays empty but keeps its width, so the figures remain
        // in their columns.
        ticket.row({{drawnName ? std::string() : row.item, widths[0]},
                    {row.qtyText, widths[1]},
                    {row.priceText, widths[2]},
                    {row.totalText, widths[3]}});

        const std::string warranty = ReadRules::textOrEmpty(line, "warranty_duration");
        Log::line("The Warranty Duration Was " + warranty);
        if (!isBlank(warranty))
            ticket.row({{"Warranty:" + warranty, 12}});
        if (before > price)
            ticket.row({{"Discount Added " + discountText(before - price), 12}});
        const std::string arabic = arabicName(line);
        if (!arabic.empty())
            bodyLine(ticket, arabic);

        totalQuantity += quantity;
        subtotal += price * quantity;
    }
    ticket.rule();

    const double discount = ReadRules::numberOrZero(sells, "discount_amount");
    // The sale's own final total wins; the sum of the lines stands in only when it is absent. The
    // discount is just printed and enters no calculation here.
    const double total = ReadRules::optNumber(sells, "final_total").value_or(subtotal);
    const double change = received - total;
    // A setting that was never stored counts as on, so the line is shown.
    auto shown = [&](const char* key) { return settings.getBool(key, true); };
    // Items counts product lines and Qty adds up their quantities: lines of 3 and 1 pieces give 2
    // items and a quantity of 4.
    if (shown(SettingsKeys::printShowTotalItems))
        bodyLine(ticket, "Total Items: " + std::to_string(lines.size()) + "  إجمالي الأصناف  ");
    if (shown(SettingsKeys::printShowTotalQuantity))
        bodyLine(ticket, "Total Qty: " + quantityText(totalQuantity) + "   إجمالي الكمية  ");
    if (shown(SettingsKeys::printShowSubtotal))
        bodyLine(ticket, "Subtotal: QR " + JsonUtil::fixed2(subtotal) + "  الإجمالي الفرعي  ");
    if (shown(SettingsKeys::printShowDiscount))
        bodyLine(ticket, "Discount: QR " + JsonUtil::fixed2(discount) + "  الخصم ");
    if (shown(SettingsKeys::printShowGivenAmount))
        bodyLine(ticket, "Amount Received: QR " + JsonUtil::fixed2(received) + "  المبلغ المستلم ");
    if (shown(SettingsKeys::printShowFinalTotal))
        bodyLine(ticket, "Total : QR " + JsonUtil::fixed2(total) + " اجمالي ");
    // Change is never shown negative: 50 received for 42.50 gives 7.50, while a credit sale gives
    // 0.00.
    if (shown(SettingsKeys::printShowChangeReturn))
        bodyLine(ticket, "Change Return: QR " +
                             (change > 0 ? JsonUtil::fixed2(change) : std::string("0.00")) +
                             " المبلغ المرتجع ");
    ticket.rule();

    const std::string greeting = settings.getString(SettingsKeys::greetingImage, "");
    if (!greeting.empty()) {
        if (std::optional<QImage> footer = decodedImage(greeting))
            ticket.image(std::move(*footer), EscPosAlign::center);
        else
            Log::line("Failed to decode greeting image.");
    }
    ticket.feed(2);
    // The pulse is part of the ticket's own sequence, after all printed content and before the
    // cut.
    if (pulse == DrawerPulse::open)
        ticket.pulse();
    ticket.cut();
    co_return ticket;
}
