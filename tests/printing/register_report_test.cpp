/*
 * Tests the printed register report in three stages: the text and amount helpers, the combining of
 * several registers into one model, and the finished ticket. JSON goes through
 * RegisterModel::fromJson into a model, RegisterReport::layout turns that into ticket operations,
 * and operationsOf flattens them into lines to compare. Where the bytes matter,
 * _generateRegisterDetails encodes the ticket and the result is compared as hex or read back by
 * EscPosDecoder. The ticket tests run under a fixed clock, because the print time is part of the
 * ticket.
 */
#include "byte_text.h"
#include "escpos_decoder.h"
#include "pos_test.h"
#include "printing/register_report.h"

#include <gtest/gtest.h>

namespace {

using Breakdown = std::vector<RegisterModel::LabelAmounts>;

// A report as the back office sends it, every section filled.
Json fullReport() {
    // Amounts come both as numbers and as texts, one with a thousands comma, and the last service
    // entry has a null name and an unreadable total. Tests that need a gap overwrite a key in a
    // fresh copy.
    return Json{{"open_date", "2024-05-01 08:00:00"},
                {"closed_date", "2024-05-01T22:15:30.250Z"},
                {"name", "Main Branch فرع"},
                {"username", "Ahmed أحمد"},
                {"user_type", "Cashier"},
                {"opening_balance", "500"},
                {"total_cash_sales", "1,250.50"},
                {"total_cash_refund", "50"},
                {"total_card_sales", 800},
                {"total_card_refund", 0},
                {"total_online_sales", 300},
                {"online_sales_breakdown", Json::array({{{"Talabat طلبات", 200}}, {{"Snoonu", 100}}})},
                {"credit_sale", 75},
                {"total_sale", 2350.5},
                {"total_refund", 50},
                {"credit_received", 20},
                {"supplier_payment", 40},
                {"supplier_payment_by_cash", 10},
                {"total_expense", 35.25},
                {"expense_by_cash", 30},
                {"expected_cash_in_hand", 1650.25},
                {"transaction_details",
                 {{"total_tax", "12.5"}, {"total_discount", 5}, {"total_shipping_charges", nullptr}}},
                {"product_details",
                 Json::array({{{"product_name", "Shawarma شاورما"},
                               {"total_quantity", 3},
                               {"total_amount", "45"},
                               {"sku", "SH-01"}},
                              {{"product_name", "Karak"}, {"total_quantity", "2"}, {"total_amount", 6}}})},
                {"types_of_service_details",
                 Json::array({{{"types_of_service_name", "Dine In"}, {"total_sales", 1200}},
                              {{"types_of_service_name", nullptr}, {"total_sales", "x"}}})}};
}

RegisterModel reportOf(const Json& json) {
    return RegisterModel::fromJson(json);
}

// Gives the style as a prefix such as "{center bold 2x2} ", its words in the fixed order
// alignment, bold, font, size. Left alignment, normal font and size 1x1 add no word, so plain text
// stands bare. The expected lines in the ticket tests depend on this order and on the closing
// blank.
std::string styleTag(const EscPosStyle& s) {
    std::string tag;
    const auto add = [&tag](const std::string& word) { tag += (tag.empty() ? "" : " ") + word; };
    if (s.align == EscPosAlign::center)
        add("center");
    if (s.align == EscPosAlign::right)
        add("right");
    if (s.bold)
        add("bold");
    if (s.font == EscPosFont::b)
        add("fontB");
    if (s.width != 1 || s.height != 1)
        add(std::to_string(s.width) + "x" + std::to_string(s.height));
    return tag.empty() ? "" : "{" + tag + "} ";
}

// The ticket's operations as one line each, styles in braces.
std::vector<std::string> operationsOf(const EscPosTicket& ticket) {
    std::vector<std::string> lines;
    for (const auto& operation : ticket.operations()) {
        // get_if gives null for another kind of operation, so the first matching branch takes it,
        // and a kind without a branch still leaves "<other>". The list thus has one line per
        // operation, which tests that step from a found line or count from the end rely on.
        if (const auto* text = std::get_if<EscPosOp::Text>(&operation))
            lines.push_back(styleTag(text->style) + text->text);
        else if (const auto* row = std::get_if<EscPosOp::Row>(&operation)) {
            std::string line = "row:";
            for (const auto& column : row->columns)
                line +=
                    " [" + std::to_string(column.width) + " " + styleTag(column.style) + column.text + "]";
            lines.push_back(line);
        } else if (const auto* feed = std::get_if<EscPosOp::Feed>(&operation))
            lines.push_back("<feed " + std::to_string(feed->lines) + ">");
        else if (std::holds_alternative<EscPosOp::Cut>(operation))
            lines.push_back("<cut>");
        else
            lines.push_back("<other>");
    }
    return lines;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

class RegisterReportTicketTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        Clock::setInstance(&m_clock);
    }
    // The 45 seconds show that the print time is cut to the minute, not rounded: the ticket says
    // 22:30.
    FakeClock m_clock{DateTime::fromLocal(2024, 5, 1, 22, 30, 45)};
};

// The first five cases put the first and last code point of a range between Latin letters, so a
// bound that is too narrow leaves a character behind. The neighbours case holds code points just
// outside, such as U+05FF before U+0600, and catches a range that reaches too far.
TEST(RegisterReportText, RemoveArabicDropsEachRangeAndKeepsTheRest) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"A\u0600B\u06FFC", "ABC"}, // Arabic
        {"A\u0750B\u077FC", "ABC"}, // Arabic Supplement
        {"A\u08A0B\u08FFC", "ABC"}, // Arabic Extended-A
        {"A\uFB50B\uFDFFC", "ABC"}, // Presentation Forms-A
        {"A\uFE70B\uFEFFC", "ABC"}, // Presentation Forms-B
        {"Ahmed أحمد ", "Ahmed  "}, // blanks around stay, no trimming
        {"\u05FF\u0700\u089F\uFB4F\uFE00\uFE6F", "\u05FF\u0700\u089F\uFB4F\uFE00\uFE6F"}, // neighbours stay
        {"Café £5 ✓", "Café £5 ✓"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(RegisterReport::_removeArabic(text), expected) << text;
    EXPECT_EQ(RegisterReport::_sanitizeText(std::nullopt), "N/A");
    EXPECT_EQ(RegisterReport::_sanitizeText(std::string("شاي Tea")), " Tea");
}

// Blanks around a decimal text are accepted, but a comma or a hex prefix makes the whole text zero
// instead of yielding the part before it: "12,5" gives 0.00, not 12.00. The model's own reading is
// more lenient, taking "1,250.50" as 1250.5.
TEST(RegisterReportText, FormatAmountReadsNumbersAndOnlyDecimalTexts) {
    const std::vector<std::pair<Json, std::string>> cases = {
        {3, "3.00"},
        {12.345, "12.35"},
        {-0.5, "-0.50"},
        {"12.5", "12.50"},
        {" 12.5 ", "12.50"},
        {"12,5", "0.00"},
        {"1,250", "0.00"},
        {"nan", "0.00"},
        {"inf", "0.00"},
        {"0x10", "0.00"},
        {"", "0.00"},
        {"abc", "0.00"},
        {nullptr, "0.00"},
        {true, "0.00"},
        {Json::array({1}), "0.00"},
        {Json::object(), "0.00"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(RegisterReport::_formatAmount(&value), expected) << value.dump();
    // A null pointer stands for a key that is not there, while the null in the table is a JSON
    // value; both print as zero.
    EXPECT_EQ(RegisterReport::_formatAmount(nullptr), "0.00") << "absent";
}

TEST(RegisterReportText, SumValuesCountsAbsentAsZero) {
    EXPECT_DOUBLE_EQ(RegisterReport::_sumValues(std::nullopt, {}), 0);
    EXPECT_DOUBLE_EQ(RegisterReport::_sumValues(10, {}), 10);
    EXPECT_DOUBLE_EQ(RegisterReport::_sumValues(std::nullopt, {5, std::nullopt, 2.5}), 7.5);
    EXPECT_DOUBLE_EQ(RegisterReport::_sumValues(-1, {std::nullopt, std::nullopt}), -1);
}

// An absent name leaves no stray comma, even when it is the first. With no names at all the result
// is an empty text, not an absent one.
TEST(RegisterReportText, CombineUsernamesSkipsAbsentOnes) {
    const auto withUser = [](std::optional<std::string> name) {
        RegisterModel r;
        r.username = std::move(name);
        return r;
    };
    EXPECT_EQ(RegisterReport::_combineUsernames("A", {withUser("B"), withUser("C")}), "A, B, C");
    EXPECT_EQ(RegisterReport::_combineUsernames("A", {withUser(std::nullopt), withUser("C")}), "A, C");
    EXPECT_EQ(RegisterReport::_combineUsernames(std::nullopt, {withUser("B")}), "B");
    EXPECT_EQ(RegisterReport::_combineUsernames(std::nullopt, {withUser(std::nullopt)}), "");
}

// The current register's lists are merged first, then the others in their order. A label takes its
// place where it is first met, and later amounts are added there.
TEST(RegisterReportText, CombineBreakdownKeepsArrivalOrderAndAdds) {
    const auto withBreakdown = [](std::optional<Breakdown> breakdown) {
        RegisterModel r;
        r.onlineSalesBreakdown = std::move(breakdown);
        return r;
    };
    // Labels out of alphabetical order: a sorting map would reorder them.
    const auto merged = RegisterReport::_combineOnlineSalesBreakdown(
        Breakdown{{{"Zomato", 10}, {"Card", 5}}, {{"Apple Pay", 1}}},
        {withBreakdown(Breakdown{{{"Card", 2.5}, {"Bank", 4}}}), withBreakdown(std::nullopt),
         withBreakdown(Breakdown{{{"Zomato", 0.5}}})});
    ASSERT_TRUE(merged);
    // Two lists become one: Zomato is 10 + 0.5, Card is 5 + 2.5, and Bank comes last because it
    // first turns up in another register.
    EXPECT_EQ(*merged, (Breakdown{{{"Zomato", 10.5}, {"Card", 7.5}, {"Apple Pay", 1}, {"Bank", 4}}}));

    EXPECT_EQ(
        RegisterReport::_combineOnlineSalesBreakdown(std::nullopt, {withBreakdown(Breakdown{{{"B", 1}}})}),
        (Breakdown{{{"B", 1}}}));
    // With nothing to merge the breakdown is absent rather than empty, even when the current
    // register has an empty list.
    EXPECT_FALSE(RegisterReport::_combineOnlineSalesBreakdown(std::nullopt, {withBreakdown(std::nullopt)}));
    EXPECT_FALSE(RegisterReport::_combineOnlineSalesBreakdown(Breakdown{}, {}));
}

// Sales, credit, expenses and expected cash are added up across the registers, while name, user
// type, dates and opening balance are taken from the current one. The 999 of b and the Admin of c
// must therefore leave no trace.
TEST(RegisterReportText, CombineRegistersSumsAmountsButNotTheOpeningBalance) {
    const RegisterModel current = reportOf(fullReport());
    const RegisterModel b = reportOf({{"username", "B"},
                                      {"opening_balance", 999},
                                      {"total_cash_sales", 100},
                                      {"total_card_sales", 10},
                                      {"total_sale", 110},
                                      {"total_expense", 4.75},
                                      {"supplier_payment_by_cash", 1},
                                      {"expected_cash_in_hand", 100},
                                      {"online_sales_breakdown", Json::array({{{"Snoonu", 5}}})},
                                      {"product_details", Json::array({{{"product_name", "X"}}})}});
    const RegisterModel c =
        reportOf({{"user_type", "Admin"}, {"credit_sale", 5}, {"expected_cash_in_hand", 1}});

    const RegisterModel combined = RegisterReport::_combineRegisters(current, {b, c});
    EXPECT_EQ(combined.username, "Ahmed أحمد, B");
    EXPECT_EQ(combined.userType, "Cashier");
    EXPECT_EQ(combined.name, current.name);
    EXPECT_EQ(combined.openDate, current.openDate);
    EXPECT_EQ(combined.closedDate, current.closedDate);
    EXPECT_EQ(combined.openingBalance, 500);
    // fromJson has already taken the refund off: 1,250.50 - 50 = 1200.5, to which b adds 100.
    EXPECT_DOUBLE_EQ(combined.totalCashSales, 1200.5 + 100);
    EXPECT_DOUBLE_EQ(combined.totalCardSales, 810);
    EXPECT_EQ(combined.totalOnlineSales, 300);
    EXPECT_EQ(combined.creditSale, 80);
    EXPECT_EQ(combined.totalSale, 2460.5);
    EXPECT_EQ(combined.totalRefund, 50);
    EXPECT_EQ(combined.creditReceived, 20);
    EXPECT_EQ(combined.supplierPayment, 40);
    EXPECT_EQ(combined.supplierPaymentByCash, 11);
    EXPECT_EQ(combined.expense, 40);
    EXPECT_EQ(combined.expenseByCash, 30);
    EXPECT_DOUBLE_EQ(combined.expectedCashInHand, 1751.25);
    EXPECT_EQ(combined.onlineSalesBreakdown, (Breakdown{{{"Talabat طلبات", 200}, {"Snoonu", 105}}}));
    // Detail lists are left absent instead of being merged, although b and the current report both
    // have products. That is what makes layout skip these sections on a combined ticket, even when
    // asked for product details.
    EXPECT_FALSE(combined.transactionDetails);
    EXPECT_FALSE(combined.productDetails);
    EXPECT_FALSE(combined.productDetailsByBrand);
    EXPECT_FALSE(combined.typesOfServiceDetails);
    EXPECT_FALSE(combined.runningOrder);
}

TEST_F(RegisterReportTicketTest, TheCombinedTicketHasNoDetailSections) {
    const RegisterModel combined =
        RegisterReport::_combineRegisters(reportOf(fullReport()), {reportOf({{"username", "B"}})});
    const auto lines = operationsOf(RegisterReport::layout(combined, RegisterReport::combinedTitle, true));
    EXPECT_EQ(lines.front(), "{center bold 2x2} COMBINED REGISTER");
    // The model still holds "Ahmed أحمد, B". Layout drops the Arabic word, and the blank before it
    // stays in front of the comma.
    EXPECT_EQ(lines[1], "Closed By: Ahmed , B");
    for (const char* section : {"TRANSACTION SUMMARY", "PRODUCT DETAILS", "SALES BY SERVICE TYPE"})
        EXPECT_FALSE(hasLine(lines, std::string("{center bold} ") + section)) << section;
    // One rule ends the header and one precedes the closing lines; a transaction summary would
    // bring a third.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "{center} " + std::string(32, '-')), 2);
}

// A case changes at most one thing from the full report, so a failure points to one condition.
// Null and empty count the same for transaction details and for service types.
TEST_F(RegisterReportTicketTest, EachSectionFollowsItsCondition) {
    struct Case {
        const char* name;
        Json changes;
        bool printProductDetails;
        bool summary, products, services;
    };
    const std::vector<Case> cases = {
        {"all present, products on", Json::object(), true, true, true, true},
        {"products off", Json::object(), false, true, false, true},
        {"empty transaction details", {{"transaction_details", Json::object()}}, true, false, true, true},
        {"no transaction details", {{"transaction_details", nullptr}}, true, false, true, true},
        {"empty product list", {{"product_details", Json::array()}}, true, true, false, true},
        {"no service types", {{"types_of_service_details", nullptr}}, true, true, true, false},
        {"empty service types", {{"types_of_service_details", Json::array()}}, true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json json = fullReport();
        // update replaces the whole value under a key, so an empty transaction_details removes the
        // tax and discount instead of being merged with them.
        json.update(c.changes);
        const auto lines =
            operationsOf(RegisterReport::layout(reportOf(json), "CURRENT REGISTER", c.printProductDetails));
        EXPECT_EQ(hasLine(lines, "{center bold} TRANSACTION SUMMARY"), c.summary);
        EXPECT_EQ(hasLine(lines, "Total Tax: QR 12.50"), c.summary);
        EXPECT_EQ(hasLine(lines, "{center bold} PRODUCT DETAILS"), c.products);
        EXPECT_EQ(hasLine(lines, "{fontB} SKU: SH-01"), c.products);
        EXPECT_EQ(hasLine(lines, "{center bold} SALES BY SERVICE TYPE"), c.services);
        const auto short_rules = std::count(lines.begin(), lines.end(), "{center} " + std::string(28, '-'));
        EXPECT_EQ(short_rules, (c.products ? 1 : 0) + (c.services ? 1 : 0));
        const auto long_rules = std::count(lines.begin(), lines.end(), "{center} " + std::string(32, '-'));
        EXPECT_EQ(long_rules, c.summary ? 3 : 2);
        // The closing lines are always there.
        EXPECT_EQ(lines[lines.size() - 5], "{bold} Expected Cash In Hand: QR 1650.25");
        // Counted from the end, because the number of lines before varies with the sections; the
        // last two are the feed and the cut.
        EXPECT_EQ(lines[lines.size() - 4], "{bold} Expense: QR 35.25");
        EXPECT_EQ(lines[lines.size() - 3], "{center} Printed: 2024-05-01 22:30");
    }
}

// Column widths are twelfths of the line, here 5 + 3 + 4 = 12. The SKU is a line of its own after
// the product's row, and Karak, which has none, gets no such line.
TEST_F(RegisterReportTicketTest, ProductRowsAndTheSkuInTheSmallFont) {
    const auto lines = operationsOf(RegisterReport::layout(reportOf(fullReport()), "CURRENT REGISTER", true));
    const auto at = std::find(lines.begin(), lines.end(), "{center bold} PRODUCT DETAILS");
    ASSERT_NE(at, lines.end());
    const std::vector<std::string> section(at, at + 6);
    EXPECT_EQ(section, (std::vector<std::string>{
                           "{center bold} PRODUCT DETAILS",
                           // "QR 45.00" fills three twelfths and would touch "3.00".
                           "row: [5 {bold} Product] [3 {right bold} Qty] [4 {right bold} Amount]",
                           "row: [5 Shawarma ] [3 {right} 3.00] [4 {right} QR 45.00]",
                           "{fontB} SKU: SH-01",
                           "row: [5 Karak] [3 {right} 2.00] [4 {right} QR 6.00]",
                           "{center} " + std::string(28, '-'),
                       }));

    // On paper: ESC M 1 before the SKU, and the hyphens after it back in font A.
    Json json = fullReport();
    json["product_details"] = Json::array({{{"product_name", "Tea"}, {"sku", "T-1"}}});
    json["types_of_service_details"] = nullptr;
    const QByteArray bytes = RegisterReport::_generateRegisterDetails(
        EscPosEncoder(PaperSize::mm58), reportOf(json), "CURRENT REGISTER", true);
    const std::string hex = hexOf(bytes);
    const std::string sku = hexOf(bytesOf("1b 24 00 00 1b 4d 01 1c 2e 'SKU: T-1' 0a"));
    const std::string back =
        hexOf(bytesOf("1b 24 00 00 1b 61 01 1b 4d 00 1c 2e '" + std::string(28, '-') + "' 0a"));
    // hexOf puts a blank between bytes but none at the end, so the two parts need one to join
    // them.
    EXPECT_NE(hex.find(sku + " " + back), std::string::npos) << hex;
}

TEST_F(RegisterReportTicketTest, BreakdownLinesAbsentValuesAndAnArabicTitle) {
    const auto full = operationsOf(RegisterReport::layout(reportOf(fullReport()), "CURRENT REGISTER", false));
    // Stepping on from the total's line also catches a breakdown line that is missing, out of
    // order or followed by something other than Credit Sale.
    const auto online = std::find(full.begin(), full.end(), "Total Online Sales: QR 300.00");
    ASSERT_NE(online, full.end());
    EXPECT_EQ(*(online + 1), "     Talabat  : QR 200.00");
    EXPECT_EQ(*(online + 2), "     Snoonu : QR 100.00");
    EXPECT_EQ(*(online + 3), "Credit Sale: QR 75.00");

    // An empty report still prints its fixed lines, with N/A for absent texts and zero for absent
    // amounts, but nothing for the breakdown. The title loses its Arabic too, which leaves the
    // second blank before REPORT.
    const auto bare = operationsOf(RegisterReport::layout(reportOf(Json::object()), "تقرير REPORT", false));
    const std::vector<std::string> expected = {
        "{center bold 2x2}  REPORT",
        "Closed By: N/A",
        "User Type: N/A",
        "Register Name: N/A",
        "Open Date: N/A",
        "Closed Date: N/A",
        "{center} " + std::string(32, '-'),
        "{bold} Opening Balance: QR 0.00",
        "Total Cash Sales: QR 0.00",
        "Total Card Sales: QR 0.00",
        "Total Online Sales: QR 0.00",
        "Credit Sale: QR 0.00",
        "{bold} Total Sale: QR 0.00",
        "Total Refund:: QR 0.00",
        "Credit Received:: QR 0.00",
        "Supplier Payment: QR 0.00",
        "Expense: QR 0.00",
        "Expense (Cash): QR 0.00",
        "{center} " + std::string(32, '-'),
        "{bold} Expected Cash In Hand: QR 0.00",
        "{bold} Expense: QR 0.00",
        "{center} Printed: 2024-05-01 22:30",
        "<feed 2>",
        "<cut>",
    };
    EXPECT_EQ(bare, expected);
}

// Each ticket of a print starts from plain style, so the second one writes
// its own title's centring and size although the first ended on them.
TEST_F(RegisterReportTicketTest, EveryTicketIsEncodedFromPlainStyle) {
    const EscPosEncoder generator(PaperSize::mm58);
    const RegisterModel r = reportOf(fullReport());
    const QByteArray first = RegisterReport::_generateRegisterDetails(generator, r, "CURRENT REGISTER", true);
    // At double size, 16 characters fill the 32 columns. "CURRENT REGISTER" has exactly 16, while
    // "COMBINED REGISTER" has 17 and needs a second line.
    const QByteArray second =
        RegisterReport::_generateRegisterDetails(generator, r, "COMBINED REGISTER", true);
    // The double-size title is wider than the paper: it is cut at its blank.
    const std::string title = hexOf(bytesOf(
        "1b 24 00 00 1b 61 01 1b 45 01 1d 21 11 1c 2e 'COMBINED' 0a 1b 24 00 00 1c 2e 'REGISTER' 0a"));
    // rfind from position 0 can match only at the very start, so this asks whether the bytes begin
    // with the title. REGISTER has no style bytes of its own, as the style is the same as on the
    // line above.
    EXPECT_EQ(hexOf(second).rfind(title, 0), 0u) << hexOf(second).substr(0, 80);
    EXPECT_EQ(hexOf(first).rfind(hexOf(bytesOf("1b 24 00 00 1b 61 01 1b 45 01 1d 21 11")), 0), 0u);
}

// The ticket is read back from its bytes and compared with a stored text, so a change in layout,
// encoding or decoding shows up here. The fixture's clock keeps the print time the same from run
// to run.
TEST_F(RegisterReportTicketTest, WholeCurrentReportOnPaper) {
    const QByteArray bytes = RegisterReport::_generateRegisterDetails(
        EscPosEncoder(PaperSize::mm58), reportOf(fullReport()), RegisterReport::currentTitle, true);
    const std::string decoded = EscPosDecoder(PaperSize::mm58).text(bytes);
    expectGolden(decoded, std::string(QT_TESTCASE_SOURCEDIR) + "/printing/golden/register_report.txt");
}

// A busy register on 58 mm paper: amounts in the thousands and long names.
// Nothing runs off the paper, no amount is split, and a blank stands
// between every two columns' texts.
TEST_F(RegisterReportTicketTest, LargeAmountsAndLongNamesStayReadable) {
    Json json = fullReport();
    json["username"] = "Mohammed Abdulrahman Al-Kuwari";
    json["total_online_sales"] = 123456.75;
    json["online_sales_breakdown"] = Json::array({{{"Talabat Delivery Partner Orders", 123456.75}}});
    json["expected_cash_in_hand"] = 12345.67;
    json["product_details"] =
        Json::array({{{"product_name", "Chicken Shawarma Family Meal"},
                      {"total_quantity", 1234},
                      {"total_amount", 123456.75}},
                     {{"product_name", "Tea"}, {"total_quantity", 12345.5}, {"total_amount", 99}}});
    json["types_of_service_details"] =
        Json::array({{{"types_of_service_name", "Home Delivery Express Service"}, {"total_sales", 54321}}});
    // Combining the report with itself doubles the amounts, online sales from 123456.75 to
    // 246913.50, and drops the product and service rows.
    const RegisterModel combined = RegisterReport::_combineRegisters(reportOf(json), {reportOf(json)});
    for (const auto& [report, title] : {std::pair{reportOf(json), RegisterReport::currentTitle},
                                        {combined, RegisterReport::combinedTitle}}) {
        SCOPED_TRACE(title);
        const std::vector<std::string> lines = EscPosDecoder(PaperSize::mm58)
                                                   .lines(RegisterReport::_generateRegisterDetails(
                                                       EscPosEncoder(PaperSize::mm58), report, title, true));
        std::string all;
        for (const std::string& line : lines) {
            // The grid's characters; a double-size text takes two each.
            const std::string printed = line.substr(0, line.find("  {"));
            const size_t indent = printed.find_first_not_of(' ');
            // The indent is already in single columns, so only the text is doubled: "
            // REGISTER" takes 8 + 8 * 2 = 24 of the 32.
            const size_t doubled = line.find("2x2") == std::string::npos ? 1 : 2;
            if (indent != std::string::npos) {
                EXPECT_LE(indent + (printed.size() - indent) * doubled, 32u) << line;
            }
            all += line + "\n";
        }
        if (title == RegisterReport::combinedTitle) {
            EXPECT_NE(all.find("COMBINED  {center bold 2x2}\n        REGISTER  {center bold 2x2}"),
                      std::string::npos)
                << all;
            continue;
        }
        // A long line breaks at a blank, but not inside an amount or a date. "Total Online Sales:
        // QR 123456.75" has exactly 32 characters and stays whole; "Expected Cash In Hand: QR
        // 12345.67" has 34 and breaks before QR, not between QR and the number.
        for (const char* whole :
             {"\nTotal Online Sales: QR 123456.75\n", "\nOpen Date:\n2024-05-01 08:00:00.000\n",
              "Expected Cash In Hand:  {bold}\nQR 12345.67  {bold}",
              "     Talabat Delivery Partner\nOrders : QR 123456.75"})
            EXPECT_NE(all.find(whole), std::string::npos) << whole << "\n" << all;
        // Figures are printed in full and the name is cut to the room left: 10 characters beside
        // two figure columns, 18 beside one. The newlines on both sides make sure the row is the
        // complete line.
        for (const char* row : {"Chicken Sh 1234.00  QR 123456.75", "Tea       12345.50      QR 99.00",
                                "Home Delivery Expr   QR 54321.00"})
            EXPECT_NE(all.find(std::string("\n") + row + "\n"), std::string::npos) << row << "\n" << all;
    }
}
