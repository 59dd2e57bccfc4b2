/*
 * Builds customer receipts from sample sales and checks them at three depths: as a list of text
 * lines describing the ticket, as the encoded bytes decoded back to paper text, and as drawn
 * pictures. The fixture supplies a fixed clock, fake look-ups for shop, waiter, table, service and
 * contact, and known settings; its helpers wrap a sale as the payload, run the build and turn the
 * ticket into lines. Tests change a sale, a setting or a look-up before building, then search the
 * lines for an unbroken run. The sample sale and its totals are shared, so a changed figure there
 * touches many tests.
 */
#include "byte_text.h"
#include "escpos_decoder.h"
#include "fake_ticket_lookups.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"
#include "printing/arabic_text.h"
#include "printing/customer_receipt.h"
#include "printing/escpos_encoder.h"
#include "controller/received_amounts.h"
#include "ticket_lines.h"

#include <QBuffer>
#include <QColor>

#include <algorithm>
#include <functional>

namespace {

using Lines = std::vector<std::string>;

// Encodes the UTF-8 bytes of the text, the form in which the sample sale carries its Arabic names.
std::string base64(const std::string& text) {
    return QByteArray::fromStdString(text).toBase64().toStdString();
}

// The buffer writes into the byte array, so the array is declared first and outlives it. PNG is
// lossless and keeps the alpha channel, which the transparent logo test depends on.
std::string pngBase64(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64().toStdString();
}

// A plain line: 2 at 12.50 makes 25.00. Equal prices with and without tax mean no "Discount Added"
// line, and the empty warranty prints nothing.
Json burger() {
    return Json{{"product_name", "Burger"},
                {"variation_name", "Large"},
                {"quantity", 2},
                {"unit_price", 12.5},
                {"unit_price_inc_tax", 12.5},
                {"warranty_duration", ""},
                {"product_name_arabic", base64("برجر")}};
}

// The line with extras. "DUMMY" is not printed as a variation, the 15 against 12.5 gives "Discount
// Added 2.5", and the null Arabic name draws no picture.
Json tea() {
    return Json{{"product_name", "Tea"},
                {"variation_name", "DUMMY"},
                {"quantity", 1},
                {"unit_price", 15},
                {"unit_price_inc_tax", 12.5},
                {"warranty_duration", "6 Months"},
                {"product_name_arabic", nullptr}};
}

// The figures fit together: 25.00 and 12.50 make the final total of 37.50, and 100 received leaves
// 62.50 change. The service id is text here while the waiter and table ids are numbers, because
// the receipt treats the two kinds differently.
Json sale() {
    return Json{{"invoice_no", "W00042"},
                {"contact_id", 7},
                {"pay_method_label", "Cash"},
                {"types_of_service_id", "2"},
                {"res_waiter_id", 5},
                {"res_table_id", 12},
                {"payments", Json::array({Json{{"amountReceived", 100}}})},
                {"discount_amount", 2.5},
                {"final_total", 37.5},
                {"products", Json::array({burger(), tea()})}};
}

// Both labels are drawn even when a look-up fails; the full stops at the ends are part of the
// drawn text.
const std::string labels = "<pic 600x30> .النادل    الطاولة.";
// Arabic runs from right to left, so the first word, for the total, lands on the right and the
// last, for the item, on the left, matching the printed header.
const std::string itemHeader =
    "<pic 600x30> اجمالي           سعر         العدد                                       المنتج";
// The block for the unchanged sample sale, in print order. Tests refer to it by index, such as 5
// for the final total, and the switch test pairs it with its list of settings, so the order must
// stay.
const Lines totals = {
    "<pic 600x30> Total Items: 2  إجمالي الأصناف  ",
    "<pic 600x30> Total Qty: 3   إجمالي الكمية  ",
    "<pic 600x30> Subtotal: QR 37.50  الإجمالي الفرعي  ",
    "<pic 600x30> Discount: QR 2.50  الخصم ",
    "<pic 600x30> Amount Received: QR 100.00  المبلغ المستلم ",
    "<pic 600x30> Total : QR 37.50 اجمالي ",
    "<pic 600x30> Change Return: QR 62.50 المبلغ المرتجع ",
};

// True when `part` stands in `lines` as one unbroken run.
bool holds(const Lines& lines, const Lines& part) {
    // An empty run is found at once in a receipt that has lines, so a case must name at least one
    // line to prove something.
    return std::search(lines.begin(), lines.end(), part.begin(), part.end()) != lines.end();
}

// Used in failure messages, to show the receipt that was really built.
std::string shown(const Lines& lines) {
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

// Columns of the picture that hold ink, between `from` and `to`.
std::vector<int> inkColumns(const QImage& picture, int from, int to) {
    std::vector<int> columns;
    // The end column is left out, and the columns come in rising order, so the first and last
    // results are the edges of the ink. Both bounds must lie within the picture.
    for (int x = from; x < to; ++x)
        for (int y = 0; y < picture.height(); ++y)
            if (qGray(picture.pixel(x, y)) < 128) {
                columns.push_back(x);
                // One dark pixel is enough; stopping here keeps a column from being listed twice.
                break;
            }
    return columns;
}

} // namespace

// Holds the clock, look-ups and settings that the receipts are built from. Values changed by a
// test are read during the build, so they must be set before it is called.
class CustomerReceiptTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        // The date line prints this clock's time, so the expected 2024-05-01 19:05 does not depend
        // on the day of the run.
        Clock::setInstance(&m_clock);
        reset();
    }

    // The shop, the store's names and the settings every case starts from.
    void reset() {
        // A new object also clears the list of failing look-ups and the locations left by the last
        // case.
        m_lookups = FakeTicketLookups();
        m_lookups.services = {{2, "Dine In"}};
        m_lookups.waiters = {{5, "Ahmed"}};
        m_lookups.tables = {{12, "T12"}};
        m_lookups.contacts = {{7, "Mona"}};
        BusinessLocation shop;
        // Must match the selected location id set below, or the shop is not found and the fallback
        // name is printed.
        shop.id = 1;
        // Latin and Arabic in one name, because the receipt draws them as separate pictures.
        shop.name = "Cafe مقهى";
        shop.mobile = "5551234";
        m_lookups.locations = {{1, shop}};
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
        // Without a company name the last fallback, "ABC Company", can be tested. Other settings
        // are not restored here, so a test that changes them inside a loop has to put them back
        // itself.
        Settings::instance().remove(SettingsKeys::companyName);
    }

    // Takes the sale alone and puts it under "sells". The drawer pulse is on unless a test asks
    // for none.
    EscPosTicket build(const Json& sells, const std::string& title = "",
                       DrawerPulse pulse = DrawerPulse::open) {
        CustomerReceipt receipt(m_lookups);
        // Runs the asynchronous build to its end; an exception from the build comes out of this
        // call.
        return runTask(receipt.build(Json{{"sells", sells}}, title, pulse));
    }
    Lines lines(const Json& sells, const std::string& title = "") { return ticketLines(build(sells, title)); }

    // The nine seconds are there to show that they are not printed.
    FakeClock m_clock{DateTime::fromLocal(2024, 5, 1, 19, 5, 9)};
    FakeTicketLookups m_lookups;
};

TEST_F(CustomerReceiptTest, WholeReceipt) {
    // Has to exist before the receipt is built to catch the messages checked at the end.
    LogCapture log;
    // The expected lines use a short notation: "<pic WxH>" is a drawn line followed by its text,
    // brackets hold a row with its columns split by "|", and braces give the style. An empty title
    // still takes up the first line. The shop name is drawn 45 dots high, the other text 30.
    Lines expected = {"  {center bold reverse 2x2}",
                      "<pic 600x45> Cafe",
                      "<pic 600x45> مقهى",
                      "5551234  {center}",
                      "<feed 1>",
                      "<pic 600x30>   Invoice No: W00042 رقم الفاتورة ",
                      "<pic 600x30>   Customer: Mona الزبون ",
                      "<pic 600x30>   Date: 2024-05-01 19:05 التاريخ  ",
                      "[Waiter: Ahmed|Table: T12]",
                      labels,
                      "[Dine In{bold}|{center bold}|Cash{right bold}]",
                      "<rule>",
                      "[Item|Qty|Price|Total]",
                      itemHeader,
                      "<rule>",
                      "[Burger - Large|2|12.50|25.00]",
                      "<pic 600x30> برجر",
                      "[Tea|1|12.50|12.50]",
                      "[Warranty:6 Months]",
                      "[Discount Added 2.5]",
                      "<rule>"};
    expected.insert(expected.end(), totals.begin(), totals.end());
    // The pulse comes before the cut. The next tests look for this tail to tell whether the drawer
    // is opened.
    expected.insert(expected.end(), {"<rule>", "<feed 2>", "<pulse>", "<cut>"});
    EXPECT_EQ(lines(sale()), expected);
    // No logo is set for this receipt, which is logged and does not stop it.
    EXPECT_TRUE(log.contains("No image found"));
    EXPECT_TRUE(log.contains("The Warranty Duration Was 6 Months"));
}

// Each case changes the sale, the settings or the store and names a run of
// lines the receipt must hold (and lines it must not).
TEST_F(CustomerReceiptTest, Cases) {
    struct Case {
        const char* name;
        std::function<void(Json&, Settings&, FakeTicketLookups&)> change;
        // Must follow one another without a gap, so a run also proves that nothing is printed
        // between its lines.
        Lines held;
    };
    // Keeps id 1, so the selected location still finds the replaced shop.
    auto location = [](const std::string& name, const std::string& mobile) {
        BusinessLocation shop;
        shop.id = 1;
        shop.name = name;
        shop.mobile = mobile;
        return std::map<long long, BusinessLocation>{{1, shop}};
    };
    // Together these pin the fallbacks. A missing name, id or payment changes or drops a line but
    // does not stop the receipt. Where a line should be absent, the case lists its two neighbours
    // side by side; "<feed 1>" straight after the shop name, for example, shows that no phone
    // number was printed.
    const std::vector<Case> cases = {
        {"Arabic word first in the shop name",
         [&](Json&, Settings&, FakeTicketLookups& l) { l.locations = location("مقهى الشام Cafe", "000"); },
         {"<pic 600x45> Cafe", "<pic 600x45> مقهى الشام", "<feed 1>"}},
        {"no location selected: company name, no phone",
         [](Json&, Settings& s, FakeTicketLookups&) {
             // With no location selected there is no shop record, so the phone number is missing
             // too and the name comes from the settings.
             s.remove(SettingsKeys::selectedLocationId);
             s.setString(SettingsKeys::companyName, "Quorbel Shop");
         },
         {"  {center bold reverse 2x2}", "<pic 600x45> Quorbel Shop", "<feed 1>"}},
        {"unknown location: ABC Company",
         [](Json&, Settings& s, FakeTicketLookups&) { s.setInt(SettingsKeys::selectedLocationId, 9); },
         {"  {center bold reverse 2x2}", "<pic 600x45> ABC Company", "<feed 1>"}},
        {"failing location look-up: company name",
         [](Json&, Settings&, FakeTicketLookups& l) { l.failing = {"location"}; },
         {"<pic 600x45> ABC Company", "<feed 1>"}},
        {"payments without amountReceived: credit sale, nothing received",
         [](Json& s, Settings&, FakeTicketLookups&) {
             // One payment lacks the key and the other holds null; neither counts as received, and
             // the middle cell then reads "Credit Sale".
             s["payments"] = Json::array({Json{{"method", "cash"}}, Json{{"amountReceived", nullptr}}});
         },
         {"[Dine In{bold}|Credit Sale{center bold}|Cash{right bold}]"}},
        {"payments not a list",
         [](Json& s, Settings&, FakeTicketLookups&) { s["payments"] = "cash"; },
         {"<pic 600x30> Amount Received: QR 0.00  المبلغ المستلم ", totals[5],
          "<pic 600x30> Change Return: QR 0.00 المبلغ المرتجع "}},
        {"less received than the total: no change",
         [](Json& s, Settings&, FakeTicketLookups&) {
             // 20 and 10 make 30.00, which is 7.50 short of 37.50; the change stops at 0.00
             // instead of going negative.
             s["payments"] = Json::array({Json{{"amountReceived", 20}}, Json{{"amountReceived", 10}}});
         },
         {"<pic 600x30> Amount Received: QR 30.00  المبلغ المستلم ", totals[5],
          "<pic 600x30> Change Return: QR 0.00 المبلغ المرتجع "}},
        {"missing final total is the subtotal",
         [](Json& s, Settings&, FakeTicketLookups&) {
             Json a = tea();
             // Half of 12.50 is 6.25, which then serves as the final total as well. The discount
             // of 2.50 is printed but not taken off, so the change is 100 less 6.25, or 93.75.
             a["quantity"] = 0.5;
             s["products"] = Json::array({a});
             s.erase("final_total");
         },
         {"<pic 600x30> Total Items: 1  إجمالي الأصناف  ", "<pic 600x30> Total Qty: 0.5   إجمالي الكمية  ",
          "<pic 600x30> Subtotal: QR 6.25  الإجمالي الفرعي  ", "<pic 600x30> Discount: QR 2.50  الخصم ",
          "<pic 600x30> Amount Received: QR 100.00  المبلغ المستلم ", "<pic 600x30> Total : QR 6.25 اجمالي ",
          "<pic 600x30> Change Return: QR 93.75 المبلغ المرتجع "}},
        {"only a table",
         [](Json& s, Settings&, FakeTicketLookups&) { s.erase("res_waiter_id"); },
         {"[ |Table: T12]", "<pic 600x30> .    الطاولة."}},
        {"only a waiter; a table id as text names none",
         [](Json& s, Settings&, FakeTicketLookups&) { s["res_table_id"] = "12"; },
         {"[Waiter: Ahmed|]", "<pic 600x30> .النادل    ."}},
        {"ids that are not numbers name nobody",
         [](Json& s, Settings&, FakeTicketLookups&) {
             // The text "null" is no id either. With neither waiter nor table, the row and its
             // drawn labels both go, so the status row follows the date directly.
             s["res_waiter_id"] = "null";
             s["res_table_id"] = nullptr;
             s["types_of_service_id"] = "x2";
         },
         {"<pic 600x30>   Date: 2024-05-01 19:05 التاريخ  ", "[{bold}|{center bold}|Cash{right bold}]",
          "<rule>"}},
        {"failed look-ups print their error texts",
         [](Json&, Settings&, FakeTicketLookups& l) {
             // The contact is the exception: a failed look-up prints the walk-in name, while the
             // other three print an error text.
             l.failing = {"service", "waiter", "table", "contact"};
         },
         {"<pic 600x30>   Customer: Walk-in Customer الزبون ",
          "<pic 600x30>   Date: 2024-05-01 19:05 التاريخ  ",
          "[Waiter: Error loading waiter|Table: Error loading table]", labels,
          "[Error loading service{bold}|{center bold}|Cash{right bold}]"}},
        {"status row all empty is left out",
         [](Json& s, Settings&, FakeTicketLookups&) {
             // The sale is paid, so the middle cell is empty as well, and a row with three empty
             // cells is not printed.
             s.erase("types_of_service_id");
             s.erase("pay_method_label");
         },
         {labels, "<rule>", "[Item|Qty|Price|Total]"}},
        {"walk-in: contact 1",
         [](Json& s, Settings&, FakeTicketLookups&) { s["contact_id"] = 1; },
         {"<pic 600x30>   Customer: Walk-in Customer الزبون "}},
        {"walk-in: unknown contact",
         [](Json& s, Settings&, FakeTicketLookups&) { s["contact_id"] = 99; },
         {"<pic 600x30>   Customer: Walk-in Customer الزبون "}},
        {"discount difference through two decimals",
         [](Json& s, Settings&, FakeTicketLookups&) {
             // The differences are 0.2, 5 and 0.125. They print as 0.2, 5.0 and 0.13: rounded to
             // two decimals, with a trailing zero dropped but at least one decimal kept.
             Json a = tea(), b = tea(), c = tea();
             a["unit_price"] = 12.3;
             a["unit_price_inc_tax"] = 12.1;
             b["unit_price"] = 17.5;
             c["unit_price"] = 12.625;
             s["products"] = Json::array({a, b, c});
         },
         {"[Tea|1|12.10|12.10]", "[Warranty:6 Months]", "[Discount Added 0.2]", "[Tea|1|12.50|12.50]",
          "[Warranty:6 Months]", "[Discount Added 5.0]", "[Tea|1|12.50|12.50]", "[Warranty:6 Months]",
          "[Discount Added 0.13]"}},
        {"blank warranty and no Arabic name print nothing",
         [](Json& s, Settings&, FakeTicketLookups&) {
             Json a = burger();
             // Blank text counts as empty, both here and in the Arabic name after decoding.
             a["warranty_duration"] = "  ";
             a["product_name_arabic"] = base64("  ");
             a.erase("variation_name");
             // Below the 12.50 with tax, so the difference is negative and no "Discount Added"
             // line may appear.
             a["unit_price"] = 12;
             s["products"] = Json::array({a});
         },
         {"[Burger|2|12.50|25.00]", "<rule>"}},
        {"a title",
         [](Json&, Settings&, FakeTicketLookups&) {},
         {" Reprint   {center bold reverse 2x2}", "<pic 600x45> Cafe"}},
    };
    for (const auto& c : cases) {
        Json sells = sale();
        // The change may touch shared settings and look-ups as well as the sale, so it has to run
        // before the receipt is built.
        c.change(sells, Settings::instance(), m_lookups);
        // The title case is picked out by its name, so renaming it in the table means renaming it
        // here.
        const Lines got = lines(sells, std::string(c.name) == "a title" ? " Reprint " : "");
        EXPECT_TRUE(holds(got, c.held)) << c.name << "\n" << shown(got);
        // Undoes the look-up and shop changes before the next case starts.
        reset();
    }
}

TEST_F(CustomerReceiptTest, EachSwitchLeavesOutItsLine) {
    // In the same order as the lines in the totals block; the index in the loop ties a switch to
    // the line it hides.
    const std::vector<const char*> switches = {
        SettingsKeys::printShowTotalItems,  SettingsKeys::printShowTotalQuantity,
        SettingsKeys::printShowSubtotal,    SettingsKeys::printShowDiscount,
        SettingsKeys::printShowGivenAmount, SettingsKeys::printShowFinalTotal,
        SettingsKeys::printShowChangeReturn};
    for (size_t i = 0; i < switches.size(); ++i) {
        Settings::instance().setBool(switches[i], false);
        Lines expected = totals;
        expected.erase(expected.begin() + static_cast<long>(i));
        // The lines before and after the block are added to fix both its ends. Without them,
        // hiding the first or last total would pass even if the line were still printed, because
        // the remaining ones would form an unbroken run anyway.
        expected.insert(expected.begin(), {"[Discount Added 2.5]", "<rule>"});
        expected.push_back("<rule>");
        const Lines got = lines(sale());
        EXPECT_TRUE(holds(got, expected)) << switches[i] << "\n" << shown(got);
        // Turned on again so that the next round hides one line, not two.
        Settings::instance().setBool(switches[i], true);
    }
    // With the whole block hidden, the rules above and below it stand next to each other.
    for (const char* key : switches)
        Settings::instance().setBool(key, false);
    EXPECT_TRUE(holds(lines(sale()), {"[Discount Added 2.5]", "<rule>", "<rule>", "<feed 2>"}));
}

// A sale with no "sells" still prints a whole receipt.
TEST_F(CustomerReceiptTest, EmptyPayloadGivesACompleteReceipt) {
    // No shop is selected either, so the receipt has to rely on its defaults throughout.
    Settings::instance().remove(SettingsKeys::selectedLocationId);
    // Calls the receipt directly, because the fixture's helper would add the "sells" key.
    const Lines got = ticketLines(runTask(CustomerReceipt(m_lookups).build(Json::object(), "")));
    EXPECT_TRUE(holds(got, {"<pic 600x30>   Invoice No: N/A رقم الفاتورة ",
                            "<pic 600x30>   Customer: Walk-in Customer الزبون "}))
        << shown(got);
    // With no payments the sale counts as credit, which keeps the status row in place though its
    // outer cells are empty. No items leaves two rules together, and the count is 0.
    EXPECT_TRUE(
        holds(got, {"[{bold}|Credit Sale{center bold}|{right bold}]", "<rule>", "[Item|Qty|Price|Total]",
                    itemHeader, "<rule>", "<rule>", "<pic 600x30> Total Items: 0  إجمالي الأصناف  "}))
        << shown(got);
}

// Unlike ids, which name nobody when they are of the wrong kind, money is not guessed: a price or
// received amount given as text ends the build with an exception.
TEST_F(CustomerReceiptTest, ValuesOfTheWrongKindEndTheReceipt) {
    const std::vector<std::pair<const char*, std::function<void(Json&)>>> cases = {
        {"price as text", [](Json& s) { s["products"][0]["unit_price_inc_tax"] = "12.5"; }},
        {"amount received as text", [](Json& s) { s["payments"][0]["amountReceived"] = "100"; }},
    };
    for (const auto& [name, change] : cases) {
        Json sells = sale();
        change(sells);
        // The exception type is left open; it is enough that no ticket comes back.
        EXPECT_THROW(build(sells), std::exception) << name;
    }
}

// A sale paid by cash and card reaches the receipt as paid once its payments
// carry what they paid; printed again from the store it opens no drawer.
TEST_F(CustomerReceiptTest, PaidSaleAndReprint) {
    Json sells = sale();
    sells["pay_method_label"] = " Cash  + Card";
    // These payments carry "amount" but no "amountReceived", so without the fill step below the
    // receipt would show a credit sale.
    sells["payments"] =
        Json::array({Json{{"amount", 20.0}, {"method", "cash"}}, Json{{"amount", 17.5}, {"method", "card"}}});
    // The fill step works on the whole payload, so the sale is wrapped for it and taken out again.
    // 20.00 and 17.50 then add up to the final total of 37.50.
    const Lines paid = ticketLines(build(ReceivedAmounts::fill(Json{{"sells", sells}})["sells"]));
    // The empty middle cell shows that the sale is not taken for credit. The payment label is
    // printed with its spaces as given.
    EXPECT_TRUE(holds(paid, {"[Dine In{bold}|{center bold}| Cash  + Card{right bold}]"})) << shown(paid);
    EXPECT_TRUE(holds(paid, {"<pic 600x30> Amount Received: QR 37.50  المبلغ المستلم ", totals[5],
                             "<pic 600x30> Change Return: QR 0.00 المبلغ المرتجع "}))
        << shown(paid);
    EXPECT_TRUE(holds(paid, {"<feed 2>", "<pulse>", "<cut>"})) << shown(paid);

    // Same sale with a title and no pulse; the cut must follow the feed directly.
    const Lines reprint = ticketLines(build(sale(), " Reprint ", DrawerPulse::none));
    EXPECT_TRUE(holds(reprint, {"<rule>", "<feed 2>", "<cut>"})) << shown(reprint);
    EXPECT_EQ(std::count(reprint.begin(), reprint.end(), "<pulse>"), 0) << shown(reprint);
    // The reprint is the receipt, less the pulse.
    Lines withPulse = ticketLines(build(sale(), " Reprint "));
    // Erasing needs a pulse to be found, which the default setting of the build helper provides.
    withPulse.erase(std::find(withPulse.begin(), withPulse.end(), "<pulse>"));
    EXPECT_EQ(reprint, withPulse);
}

// The Arabic name is base64 of UTF-8 as the store keeps it, or plain text
// where it was given so; a product name outside Latin-1 is drawn above its
// figures instead of printing as "?".
TEST_F(CustomerReceiptTest, NamesOutsideLatin1) {
    struct Case {
        const char* name;
        Json line;
        Lines held;
    };
    // Starts from the burger line and replaces the named keys, so a case lists just what it
    // changes.
    auto with = [](std::initializer_list<std::pair<const char*, Json>> values) {
        Json line = burger();
        for (const auto& [key, value] : values)
            line[key] = value;
        return line;
    };
    // "Cafe" is made of valid base64 characters, but it decodes to the bytes 09 A7 DE, and A7
    // cannot start a UTF-8 character, so the text is kept as it is. When the product name has to
    // be drawn, its first cell in the row stays empty and the picture stands above the figures,
    // with the variation joined to the name as usual.
    const std::vector<Case> cases = {
        {"Arabic name as plain text",
         with({{"product_name_arabic", "برجر لحم"}}),
         {"[Burger - Large|2|12.50|25.00]", "<pic 600x30> برجر لحم"}},
        {"base64 that is no UTF-8 is plain text too",
         with({{"product_name_arabic", "Cafe"}}),
         {"[Burger - Large|2|12.50|25.00]", "<pic 600x30> Cafe"}},
        {"Arabic product and variation names",
         with({{"product_name", "شاورما"}, {"variation_name", "كبير"}}),
         {"<pic 600x30> شاورما - كبير", "[|2|12.50|25.00]", "<pic 600x30> برجر"}},
        {"Latin-1 names stay text",
         with({{"product_name", "Crème brûlée"}, {"variation_name", "Petit"}}),
         {"[Crème brûlée - Petit|2|12.50|25.00]", "<pic 600x30> برجر"}},
    };
    for (const auto& c : cases) {
        Json sells = sale();
        // One line in the sale keeps the tea's extra lines out of the run.
        sells["products"] = Json::array({c.line});
        const Lines got = lines(sells);
        EXPECT_TRUE(holds(got, c.held)) << c.name << "\n" << shown(got);
    }
}

// Weighed goods: the paper's quantity times price gives its total. A
// fraction prints with up to three decimals and no trailing zeros, a whole
// quantity as a whole number, and "Total Qty" the same.
TEST_F(CustomerReceiptTest, QuantitiesAddUpOnPaper) {
    struct Case {
        std::vector<std::pair<double, double>> quantityAndPrice;
        Lines rows;
        // Kept as text, because the number of decimals printed is what is being checked.
        const char* totalQuantity;
    };
    // Worked through: 3.625, 10.25 and 25 add up to 38.875, and 10.25 at 4.50 is 46.125, printed
    // as 46.13. Two quarters and 2.5 make a whole 3 with no decimals. 2.0004 prints as 2, and with
    // 0.1 and 0.2 added the sum prints as 2.3. A negative quantity, as in -0.5 at 2.00, gives
    // -1.00 and lowers the total quantity.
    const Case cases[] = {
        {{{3.625, 6}, {10.25, 4.5}, {25, 1}},
         {"[Tomatoes|3.625|6.00|21.75]", "[Tomatoes|10.25|4.50|46.13]", "[Tomatoes|25|1.00|25.00]"},
         "38.875"},
        {{{0.5, 12.5}}, {"[Tomatoes|0.5|12.50|6.25]"}, "0.5"},
        {{{2, 12.5}, {1, 1}}, {"[Tomatoes|2|12.50|25.00]", "[Tomatoes|1|1.00|1.00]"}, "3"},
        {{{0.25, 12.5}, {0.25, 12.5}, {2.5, 12.5}},
         {"[Tomatoes|0.25|12.50|3.13]", "[Tomatoes|0.25|12.50|3.13]", "[Tomatoes|2.5|12.50|31.25]"},
         "3"},
        // Three decimals at most, the sum's binary noise included.
        {{{1.23456, 2}, {0.1, 1}, {0.2, 1}},
         {"[Tomatoes|1.235|2.00|2.47]", "[Tomatoes|0.1|1.00|0.10]", "[Tomatoes|0.2|1.00|0.20]"},
         "1.535"},
        {{{2.0004, 3}, {0.1, 0}, {0.2, 0}}, {"[Tomatoes|2|3.00|6.00]"}, "2.3"},
        {{{1.5, 2}, {-0.5, 2}}, {"[Tomatoes|1.5|2.00|3.00]", "[Tomatoes|-0.5|2.00|-1.00]"}, "1"},
    };
    for (const Case& c : cases) {
        Json products = Json::array();
        // Both prices are equal, and there is no warranty or Arabic name, so no extra lines come
        // between the rows and they can be matched as one run.
        for (const auto& [quantity, price] : c.quantityAndPrice)
            products.push_back(Json{{"product_name", "Tomatoes"},
                                    {"quantity", quantity},
                                    {"unit_price", price},
                                    {"unit_price_inc_tax", price}});
        Json sells = sale();
        sells["products"] = products;
        const Lines got = lines(sells);
        EXPECT_TRUE(holds(got, c.rows)) << c.totalQuantity << "\n" << shown(got);
        const std::string total =
            std::string("<pic 600x30> Total Qty: ") + c.totalQuantity + "   إجمالي الكمية  ";
        // Checked apart from the rows, since the rule and the item count stand between them.
        EXPECT_TRUE(holds(got, {total})) << shown(got);
    }
}

// On paper: a name that fills its column moves on rather than run into the
// quantity, and amounts in the thousands widen their columns, never split.
TEST_F(CustomerReceiptTest, LongNamesAndLargeAmountsOnPaper) {
    // "Chicken Shawarma - Large" has 24 characters, the full width of the name column, which
    // leaves no blank before the quantity.
    Json shawarma = burger();
    shawarma["product_name"] = "Chicken Shawarma";
    shawarma["product_name_arabic"] = nullptr;
    Json sells = sale();
    sells["products"] = Json::array({shawarma});
    // Goes through the encoder and decoder, because the column widths and line breaks show up
    // there and not in the list of lines.
    const std::string fitting = EscPosDecoder().text(EscPosEncoder().encode(build(sells)));
    // The name column is 24 wide and keeps one blank, so 23 characters fit and the "e" moves to
    // the next line. Quantity, price and total take 8 columns apiece, 48 in all.
    EXPECT_NE(fitting.find("\nChicken Shawarma - Larg 2       12.50   25.00\ne\n"), std::string::npos)
        << fitting;

    shawarma["quantity"] = 10;
    // 10 at 12345.50 makes 123455.00, too wide for 8 columns.
    shawarma["unit_price_inc_tax"] = 12345.5;
    shawarma["unit_price"] = 12345.5;
    sells["products"] = Json::array({shawarma});
    const std::string large = EscPosDecoder().text(EscPosEncoder().encode(build(sells)));
    // Price and total grow to 12 columns and the item column shrinks from 24 to 16. The header has
    // to move with the rows, or its titles would no longer stand above their figures.
    EXPECT_NE(large.find("\nItem            Qty     Price       Total\n"), std::string::npos) << large;
    EXPECT_NE(large.find("\nChicken Shawarm 10      12345.50    123455.00\na - Large\n"), std::string::npos)
        << large;

    // A weighed quantity's decimals widen the Qty column in the same way.
    shawarma["quantity"] = 12345.625;
    // A small price, so that this time the quantity, not the price, needs the space.
    shawarma["unit_price_inc_tax"] = 2;
    shawarma["unit_price"] = 2;
    sells["products"] = Json::array({shawarma});
    const std::string weighed = EscPosDecoder().text(EscPosEncoder().encode(build(sells)));
    // The quantity takes 12 columns and the item column gives up 4, leaving 20. The total,
    // 12345.625 times 2 or 24691.25, just fits in its 8.
    EXPECT_NE(weighed.find("\nItem                Qty         Price   Total\n"), std::string::npos)
        << weighed;
    EXPECT_NE(weighed.find("\nChicken Shawarma -  12345.625   2.00    24691.25\nLarge\n"), std::string::npos)
        << weighed;
}

// An undecodable logo or footer is left out; a transparent one prints white
// (no dot), not black.
TEST_F(CustomerReceiptTest, LogoAndFooterImages) {
    QImage clear(8, 8, QImage::Format_ARGB32);
    // Qt's transparent colour is black with zero alpha, so ignoring the alpha would print a black
    // square.
    clear.fill(Qt::transparent);
    QImage mark(16, 4, QImage::Format_RGB32);
    mark.fill(Qt::black);

    // The second entry is no picture; the logo checked below comes from the first.
    Settings::instance().setStringList(SettingsKeys::imageBase64List, {pngBase64(clear), "second"});
    Settings::instance().setString(SettingsKeys::greetingImage, pngBase64(mark));
    EscPosTicket ticket = build(sale());
    Lines got = ticketLines(ticket);
    // The logo stands right after the title line, ahead of the shop name.
    EXPECT_EQ(got.at(1), "<pic 8x8 center>");
    EXPECT_TRUE(holds(got, {"<rule>", "<pic 16x4 center>", "<feed 2>", "<pulse>", "<cut>"})) << shown(got);
    // Fails the test if the operation at this place is not a picture.
    const auto& logo = std::get<EscPosOp::Image>(ticket.operations().at(1));
    // Encodes the logo on its own ticket, skips the first ten bytes and takes three bytes for each
    // of its eight columns. Zero bits mean no dots are printed.
    const QByteArray stripe = EscPosEncoder().encode(EscPosTicket().image(logo.image)).mid(10, 8 * 3);
    EXPECT_EQ(stripe, QByteArray(8 * 3, '\0'));

    LogCapture log;
    // Valid base64, but the bytes inside are no image. The footer below fails earlier, since "@"
    // is not a base64 character.
    Settings::instance().setStringList(SettingsKeys::imageBase64List, {base64("not a picture")});
    Settings::instance().setString(SettingsKeys::greetingImage, "@@@");
    got = lines(sale());
    // With the logo dropped, the shop name moves up into its place and no gap is left.
    EXPECT_EQ(got.at(1), "<pic 600x45> Cafe");
    EXPECT_TRUE(holds(got, {totals.back(), "<rule>", "<feed 2>"})) << shown(got);
    EXPECT_TRUE(log.contains("Failed to decode image."));
}

// The item table's header and every other drawn line of a full receipt fit
// one line of the picture, Arabic is drawn with Naskh glyphs, and the
// waiter/table labels stand inside their columns.
TEST_F(CustomerReceiptTest, Pictures) {
    Json sells = sale();
    // Gives the tea a long Arabic name, so a second item name is drawn and tested for fitting on
    // its line.
    sells["products"][1]["product_name_arabic"] = base64("شاي بالحليب والهيل الطازج");
    const EscPosTicket ticket = build(sells);
    int drawnLines = 0;
    for (const auto& operation : ticket.operations()) {
        const auto* picture = std::get_if<EscPosOp::Image>(&operation);
        // Text operations and pictures without a source text are passed over; what is left are the
        // drawn lines.
        if (!picture || picture->source.empty())
            continue;
        ++drawnLines;
        EXPECT_EQ(picture->image.width(), 600) << picture->source;
        // The taller pictures hold the shop name and use size 50; the rest use 35. A change to
        // those sizes in the receipt has to be repeated here for the line count to mean something.
        const double size = picture->image.height() == 45 ? 50 : 35;
        EXPECT_EQ(ArabicText::lineCount(picture->source, size), 1) << picture->source;
    }
    // Two for the shop name, three for invoice, customer and date, the labels, the item header,
    // two Arabic item names and seven totals make 16. It also guards against the loop passing
    // because it found no pictures.
    EXPECT_EQ(drawnLines, 16);

    // Looks at the fonts that really supply the glyphs, so a silent fallback to another font is
    // caught.
    for (const QString& family : ArabicText::glyphFamilies("رقم الفاتورة", 35))
        EXPECT_EQ(family, "Noto Naskh Arabic");

    // Half of the 576 dots that the two columns share; the table label starts here.
    const int half = 288;
    // Drawn one at a time, so ink found in the wrong half can be traced to a single label.
    const auto waiterOnly = ArabicText::renderLabels({{"النادل", 0, half}}, 30, 35);
    const auto tableOnly = ArabicText::renderLabels({{"الطاولة", half, half}}, 30, 35);
    // Both are dereferenced below, so the test stops if either was not drawn.
    ASSERT_TRUE(waiterOnly && tableOnly);
    // Inside the full stops at each end.
    const std::vector<int> waiterInk = inkColumns(*waiterOnly, 12, 564);
    const std::vector<int> tableInk = inkColumns(*tableOnly, 12, 564);
    ASSERT_FALSE(waiterInk.empty());
    ASSERT_FALSE(tableInk.empty());
    // The waiter's last inked column must lie left of 288, and the table's first at 288 or beyond.
    EXPECT_LT(waiterInk.back(), half);
    EXPECT_GE(tableInk.front(), half);
    // The full stops belong to the line, not to a label, so both are there even though the table
    // label is not.
    EXPECT_FALSE(inkColumns(*waiterOnly, 0, 12).empty()) << "leading full stop";
    EXPECT_FALSE(inkColumns(*waiterOnly, 564, 576).empty()) << "closing full stop";
}

TEST_F(CustomerReceiptTest, ArabicTest) {
    EXPECT_TRUE(ArabicText::containsArabic("Cafe مقهى"));
    EXPECT_FALSE(ArabicText::containsArabic("Café ﷼")); // U+FDFC lies outside the block
    const auto picture =
        ArabicText::render("  Invoice No: W1 رقم الفاتورة ", 30, ArabicText::Align::left, 35);
    ASSERT_TRUE(picture);
    // The picture has the full width and the given height, however short the text is.
    EXPECT_EQ(picture->size(), QSize(600, 30));
    EXPECT_FALSE(inkColumns(*picture, 0, 600).empty());
    // Latin words come first and the Arabic last. Latin words parted by an Arabic one become
    // separate lines, while a name without Arabic stays whole.
    EXPECT_EQ(CustomerReceipt::nameLines("Cafe مقهى Bar"), (Lines{"Cafe", "Bar", "مقهى"}));
    EXPECT_EQ(CustomerReceipt::nameLines("Plain Name"), (Lines{"Plain Name"}));
}

// Compares the whole decoded receipt with a stored text, so a change in spacing or order that the
// searches above would miss is caught here. An intended change to the layout needs the stored file
// updated too.
TEST_F(CustomerReceiptTest, WholeReceiptGolden) {
    QImage logo(120, 30, QImage::Format_RGB32);
    logo.fill(Qt::white);
    // One black row across a white picture gives the logo a simple and repeatable pattern of dots.
    for (int x = 0; x < 120; ++x)
        logo.setPixelColor(x, 15, Qt::black);
    Settings::instance().setStringList(SettingsKeys::imageBase64List, {pngBase64(logo)});
    const std::string decoded = EscPosDecoder().text(EscPosEncoder().encode(build(sale(), " Reprint ")));
    // The path starts from the source directory, so the result does not depend on where the test
    // is run.
    expectGolden(decoded, std::string(QT_TESTCASE_SOURCEDIR) + "/printing/golden/customer_receipt.txt");
}
