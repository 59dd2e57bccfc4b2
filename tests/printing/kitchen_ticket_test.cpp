/*
 * Checks the kitchen ticket in two steps: the list of print commands that KitchenTicket::build
 * makes from a ticket map, and the bytes EscPosEncoder makes of it, decoded back to text. line()
 * and ticketMap() build the input, and ticketLines() writes each command as readable text with its
 * style in braces. The fixture sets a fixed clock because the ticket prints the current time. The
 * layout tests cover wording, quantities and missing fields; the byte tests cover wrapping and
 * columns, which do not show in the command list.
 */
#include "byte_text.h"
#include "escpos_decoder.h"
#include "pos_test.h"
#include "printing/escpos_encoder.h"
#include "printing/kitchen_ticket.h"
#include "ticket_lines.h"

#include <QLocale>

namespace {

using Lines = std::vector<std::string>;

// An empty name or variation leaves the key out altogether, which is how a product that was not
// found reaches the ticket.
Json line(const std::string& modification, double qty, const std::string& name = "Burger",
          const std::string& variation = "Large") {
    Json entry{{"variation_id", 101}, {"qty", qty}, {"modification", modification}};
    if (!name.empty())
        entry["name"] = name;
    if (!variation.empty())
        entry["variation_name"] = variation;
    return entry;
}

// Empty waiter, table or service texts stay in the map as empty strings, unlike the keys that
// line() leaves out.
Json ticketMap(std::vector<Json> lines, const std::string& waiter = "Ahmed", const std::string& table = "12",
               const std::string& service = "Dine In") {
    return Json{{"kitchen_print_data", lines}, {"invoice_no", "W00042"}, {"kitchen_id", 3},
                {"type_of_service", service},  {"waiter_name", waiter},  {"table_name", table}};
}

// The time has to agree with the fixture's clock: 19:05:09 is printed as 07:05:09 PM.
const std::string header = "[Invoice No: W00042{bold}|2024-05-01 07:05:09 PM{right bold}]";

} // namespace

class KitchenTicketTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        Clock::setInstance(&m_clock);
    }
    // The default locale belongs to the whole process. Resetting it here, and not at the end of
    // the test that changes it, keeps it from leaking into later tests even when an assertion
    // stops that test early.
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        PosTest::TearDown();
    }
    FakeClock m_clock{DateTime::fromLocal(2024, 5, 1, 19, 5, 9)};
};

TEST_F(KitchenTicketTest, Layouts) {
    struct Case {
        const char* name;
        Json map;
        bool modified;
        std::string title;
        Lines expected;
    };
    Json tea = line("unchanged", 1, "Tea", "");
    tea["description"] = "no sugar";
    Json unknown = line("added", 1, "", "");
    unknown.erase("name");
    // Whole quantities print without decimals and others with two, so 1.5 becomes 1.50. Only
    // increased and decreased lines get a sign; added and removed ones do not. A modified ticket
    // drops its unchanged lines. An empty service removes its line; with only a waiter or a table
    // the other cell stays blank, and with neither the row is gone.
    const std::vector<Case> cases = {
        {"new order",
         ticketMap({line("unchanged", 2), tea}),
         false,
         "",
         {"KITCHEN ORDER  {center bold}", "Dine In  {center bold}", header, "[Waiter: Ahmed|Table: 12]",
          "<rule>", "[Burger - Large|2{center}]", "[Tea\nno sugar|1{center}]", "<rule>", "<cut>"}},
        {"edited order shows only changes",
         ticketMap({line("increased", 1), line("unchanged", 2, "Tea", ""), line("removed", 2, "Burger", "")}),
         true,
         "",
         {"KITCHEN ORDER (MODIFIED)  {center bold}", "Dine In  {center bold}", header,
          "[Waiter: Ahmed|Table: 12]", "<rule>", "[Burger - Large|+1{center}]",
          "[X Burger X{reverse}|2{center}]", "<rule>", "<cut>"}},
        {"quantity forms",
         ticketMap({line("unchanged", 0.5, "A", ""), line("unchanged", 3, "B", ""),
                    line("decreased", 1.5, "C", ""), line("added", 2, "D", ""),
                    line("increased", 0.25, "E", "")}),
         true,
         "",
         {"KITCHEN ORDER (MODIFIED)  {center bold}", "Dine In  {center bold}", header,
          "[Waiter: Ahmed|Table: 12]", "<rule>", "[C|-1.50{center}]", "[D|2{center}]", "[E|+0.25{center}]",
          "<rule>", "<cut>"}},
        {"reprint title, DUMMY variation, missing product, no service, waiter only",
         ticketMap({line("unchanged", 0.5, "Tea", "DUMMY"), unknown}, "Ahmed", "", ""),
         false,
         " Reprint ",
         {" Reprint   {center bold reverse 2x2}", "KITCHEN ORDER  {center bold}", header, "[Waiter: Ahmed|]",
          "<rule>", "[Tea|0.50{center}]", "[Unknown Product|1{center}]", "<rule>", "<cut>"}},
        {"table only, removed line with a note",
         ticketMap({[] {
                       // Built in place because line() takes no description. The note follows the
                       // closing X but shares the reversed cell.
                       Json removed = line("removed", 1, "Soup", "Bowl");
                       removed["description"] = "hot";
                       return removed;
                   }()},
                   "", "7"),
         true,
         "",
         {"KITCHEN ORDER (MODIFIED)  {center bold}", "Dine In  {center bold}", header, "[|Table: 7]",
          "<rule>", "[X Soup - Bowl X\nhot{reverse}|1{center}]", "<rule>", "<cut>"}},
        {"nothing named, nothing listed",
         Json{{"type_of_service", ""}, {"waiter_name", ""}, {"table_name", ""}},
         false,
         "",
         {"KITCHEN ORDER  {center bold}", "[Invoice No: N/A{bold}|2024-05-01 07:05:09 PM{right bold}]",
          "<rule>", "<rule>", "<cut>"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ticketLines(KitchenTicket::build(c.map, c.modified, c.title)), c.expected) << c.name;
}

// The time stays in the C locale's digits and AM/PM whatever the system's
// language, and follows the clock (a reprint prints its own time).
TEST_F(KitchenTicketTest, TimeIsTheClocksInTheCLocale) {
    // Set as the default so that any formatting that relies on it would change the digits and the
    // AM/PM text.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    // Index 2, because the heading and the service line come first.
    EXPECT_EQ(ticketLines(KitchenTicket::build(ticketMap({}), false, "")).at(2), header);
    // Half past midnight also checks the 12-hour form, where hour 0 is written as 12 AM.
    m_clock.set(DateTime::fromLocal(2024, 5, 2, 0, 30, 0));
    EXPECT_EQ(ticketLines(KitchenTicket::build(ticketMap({}), false, "")).at(2),
              "[Invoice No: W00042{bold}|2024-05-02 12:30:00 AM{right bold}]");
}

// A name in a script the printer's characters cannot hold is drawn, as the
// receipt draws its Arabic lines, and so is a note in one; the row keeps the
// quantity (and a printable note).
TEST_F(KitchenTicketTest, NamesOutsideLatin1AreDrawn) {
    Json arabic = line("unchanged", 2, "شاورما", "");
    Json noted = line("removed", 1, "برجر", "كبير");
    noted["description"] = "no onions";
    Json arabicNote = line("unchanged", 1, "Tea", "");
    arabicNote["description"] = "بدون سكر";
    const Lines got = ticketLines(KitchenTicket::build(ticketMap({arabic, noted, arabicNote}), false, ""));
    // Cuts off the heading, service, invoice row, waiter row and rule in front, and the rule and
    // cut at the end, leaving just the items.
    const Lines items(got.begin() + 5, got.end() - 2);
    // A drawn name comes before its row, whose item cell then holds only a printable note or
    // nothing. The X marks of a removed item are drawn with the name. A drawn note comes after the
    // row, so the quantity stays beside the printable name.
    EXPECT_EQ(items, (Lines{"<pic 600x30> شاورما", "[|2{center}]", "<pic 600x30> X برجر - كبير X",
                            "[no onions{reverse}|1{center}]", "[Tea|1{center}]", "<pic 600x30> بدون سكر"}));
    const std::string decoded =
        EscPosDecoder().text(EscPosEncoder().encode(KitchenTicket::build(ticketMap({arabic}), false, "")));
    EXPECT_EQ(decoded.find('?'), std::string::npos) << decoded;
    // The row after the picture has no item text, so only spaces come before the quantity, which
    // keeps its place in its own column.
    EXPECT_NE(decoded.find("<image 600 wide, 2 stripes>\n" + std::string(45, ' ') + "2\n"), std::string::npos)
        << decoded;
}

// What the printer gets: a quantity wider than its column widens the column
// instead of splitting ("12.50" whole); a name that fills its column moves
// on to the next line rather than run into the quantity; the note continues
// below in the item's column.
TEST_F(KitchenTicketTest, BytesOfLongNamesAndWideQuantities) {
    // Name and variation joined make 46 characters, more than the item column holds, so "Family"
    // wraps at the word while 12.50 stays on the first line.
    Json longName = line("unchanged", 12.5, "Chicken Shawarma Sandwich", "Extra Large Family");
    longName["description"] = "no onions";
    const std::string wide =
        EscPosDecoder().text(EscPosEncoder().encode(KitchenTicket::build(ticketMap({longName}), false, "")));
    EXPECT_NE(wide.find("\nChicken Shawarma Sandwich - Extra Large  12.50\nFamily\nno onions\n"),
              std::string::npos)
        << wide;

    // 44 characters fill the item column; the quantity then starts less
    // than a character after them.
    const std::string full(44, 'B');
    const std::string touching = EscPosDecoder().text(EscPosEncoder().encode(
        KitchenTicket::build(ticketMap({line("increased", 100, full, "")}), false, "")));
    // There is no space to break at, so the name is cut after 43 characters to leave a gap before
    // +100, and the 44th starts the next line.
    EXPECT_NE(touching.find("\n" + full.substr(0, 43) + " +100\nB\n"), std::string::npos) << touching;
}

TEST_F(KitchenTicketTest, WholeTicketGolden) {
    Json tea = line("added", 1, "Tea", "");
    tea["description"] = "no sugar";
    // One line of each kind on a modified reprint. Fries is unchanged, so it should not show up
    // among the items.
    const Json map = ticketMap({line("increased", 1), line("unchanged", 2, "Fries", "DUMMY"),
                                line("removed", 2, "Burger", ""), tea});
    // The path starts at the test source directory, so the golden file is found whatever the
    // working directory is.
    expectGolden(EscPosDecoder().text(EscPosEncoder().encode(KitchenTicket::build(map, true, " Reprint "))),
                 std::string(QT_TESTCASE_SOURCEDIR) + "/printing/golden/kitchen_ticket.txt");
}
