/*
 * Pins down, byte by byte, what EscPosEncoder writes for a ticket. Most tests build an
 * EscPosTicket from chained operations, encode it for 80 mm or 58 mm paper and compare it with an
 * expected text in which hex pairs stand for bytes and quoted parts for characters. The encoder
 * remembers the style it last set within a ticket, so the expected commands depend on the order of
 * the operations. Other tests cover refused row widths, the Latin-1 conversion, and a whole ticket
 * that is decoded again and compared with a golden file.
 */
#include "byte_text.h"
#include "escpos_decoder.h"
#include "printing/escpos_encoder.h"
#include "printing/latin1_text.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace {

const EscPosStyle plain{};
const EscPosStyle bold{.bold = true};
const EscPosStyle right{.align = EscPosAlign::right};
const EscPosStyle centered{.align = EscPosAlign::center};

// Uses a new encoder for each call, so no state can pass from one case to the next.
std::string encoded(const EscPosTicket& ticket, PaperSize paper = PaperSize::mm80) {
    return hexOf(EscPosEncoder(paper).encode(ticket));
}

// A new QImage has undefined pixels, so the fill is needed even for white. The default format has
// no alpha; a transparent colour needs a format such as ARGB32.
QImage filled(int width, int height, QColor colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

struct OperationCase {
    const char* name;
    EscPosTicket ticket;
    PaperSize paper;
    std::string expected;
};

} // namespace

// Every operation from a fresh encoder, so the style commands are those that
// differ from plain left-aligned normal text.
TEST(EscPosEncoderTest, EachOperationWritesItsBytes) {
    // A rule fills the line in the normal font: 48 characters on 80 mm paper, 32 on 58 mm.
    const std::string dashes48(48, '-'), dashes32(32, '-');
    // A text line sets position 0, writes the styles that differ, then 1c 2e, the text and a line
    // feed. The size byte has the width in its high half and the height in its low half, each less
    // one: double width alone gives 10, the title band with both doubled gives 11. A feed, pulse
    // or cut sets no position or style.
    const std::vector<OperationCase> cases = {
        {"plain text", EscPosTicket().text("Hi"), PaperSize::mm80, "1b 24 00 00 1c 2e 'Hi' 0a"},
        {"title band", EscPosTicket().text(" Reprint ", titleBand), PaperSize::mm80,
         "1b 24 00 00 1b 61 01 1b 45 01 1d 42 01 1d 21 11 1c 2e ' Reprint ' 0a"},
        {"small font, right", EscPosTicket().text("x", {.align = EscPosAlign::right, .font = EscPosFont::b}),
         PaperSize::mm58, "1b 24 00 00 1b 61 02 1b 4d 01 1c 2e 'x' 0a"},
        {"double width only", EscPosTicket().text("W", {.width = 2}), PaperSize::mm80,
         "1b 24 00 00 1d 21 10 1c 2e 'W' 0a"},
        {"rule 80 mm", EscPosTicket().rule(), PaperSize::mm80, "1b 24 00 00 1c 2e '" + dashes48 + "' 0a"},
        {"rule 58 mm", EscPosTicket().rule(), PaperSize::mm58, "1b 24 00 00 1c 2e '" + dashes32 + "' 0a"},
        {"feed", EscPosTicket().feed(2), PaperSize::mm80, "1b 64 02"},
        {"drawer pulse", EscPosTicket().pulse(), PaperSize::mm80, "1b 70 00 19 fa"},
        {"cut", EscPosTicket().cut(), PaperSize::mm80, "0a 0a 0a 0a 0a 1d 56 30"},
        {"centred picture", EscPosTicket().image(filled(1, 1, Qt::black), EscPosAlign::center),
         PaperSize::mm80, "1b 61 01 1c 2e 1b 33 00 1b 2a 21 01 00 80 00 00 0a 1b 32"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encoded(c.ticket, c.paper), hexOf(bytesOf(c.expected))) << c.name;
}

// The style carries from one operation to the next: only what differs is
// written, a row places its columns by position (never by justification), and
// a picture leaves plain text behind.
TEST(EscPosEncoderTest, StyleCommandsOnlyForWhatChanged) {
    // Bold is switched on at A, stays silent at B and goes off at C, where centring comes on. F is
    // right-aligned, yet gets no 1b 61: its place is 0234 hex, dot 564, one 12-dot character
    // before the end of the 576-dot line. The picture's centring still holds for G, which
    // therefore writes no alignment, and the rule has to set it back to left.
    EscPosTicket ticket;
    ticket.text("A", bold)
        .text("B", bold)
        .text("C", centered)
        .text("D")
        .row({{"E", 6, bold}, {"F", 6, right}})
        .image(filled(1, 1, Qt::black), EscPosAlign::center)
        .text("G", centered)
        .rule();
    const std::string expected = "1b 24 00 00 1b 45 01 1c 2e 'A' 0a"
                                 " 1b 24 00 00 1c 2e 'B' 0a"
                                 " 1b 24 00 00 1b 61 01 1b 45 00 1c 2e 'C' 0a"
                                 " 1b 24 00 00 1b 61 00 1c 2e 'D' 0a"
                                 " 1b 24 00 00 1b 45 01 1c 2e 'E' 1b 24 34 02 1b 45 00 1c 2e 'F' 0a"
                                 " 1b 61 01 1c 2e 1b 33 00 1b 2a 21 01 00 80 00 00 0a 1b 32"
                                 " 1b 24 00 00 1c 2e 'G' 0a"
                                 " 1b 24 00 00 1b 61 00 1c 2e '" +
                                 std::string(48, '-') + "' 0a";
    EXPECT_EQ(encoded(ticket), hexOf(bytesOf(expected)));

    // A new ticket starts from plain text again.
    EscPosEncoder encoder;
    // The same encoder is used twice on purpose: if bold were remembered from the first ticket,
    // the second would lack its 1b 45 01 and the two would differ.
    const EscPosTicket boldOnce = EscPosTicket().text("A", bold);
    EXPECT_EQ(hexOf(encoder.encode(boldOnce)), hexOf(encoder.encode(boldOnce)));
}

// Positions are in dots, low byte first. A normal character is 12 dots wide, so 80 mm paper has
// 576 dots and each of the twelve column units 48; on 58 mm it is 384 and 32. "Table: 5" has 8
// characters, 96 dots, so right-aligned it starts at 576 - 96 = 480, written e0 01. The centred
// "ab" starts at 192 + (192 - 24) / 2 = 276, written 14 01.
TEST(EscPosEncoderTest, RowsPlaceAndContinueColumns) {
    const std::string a44(44, 'a'), a16(16, 'k'), b42(42, 'b'), w24(24, 'w');
    // Neighbouring texts must not touch. A name of 24 characters would end at dot 288, where "2"
    // begins, so only 23 are printed and the last moves below. The 16 letters in the 58 mm
    // continuation may fill their column, because "2.00" starts only at dot 240. A right-aligned
    // text with room shifts instead: "12.50" would start at 228 and moves one character left to
    // 216, written d8 00. The small font's 9-dot characters give 384 / 9, so 42 to a line.
    const std::vector<OperationCase> cases = {
        {"left and right halves", EscPosTicket().row({{"Waiter: Ali", 6}, {"Table: 5", 6, right}}),
         PaperSize::mm80, "1b 24 00 00 1c 2e 'Waiter: Ali' 1b 24 e0 01 1c 2e 'Table: 5' 0a"},
        {"centre and right thirds", EscPosTicket().row({{"a", 4}, {"ab", 4, centered}, {"xyz", 4, right}}),
         PaperSize::mm80, "1b 24 00 00 1c 2e 'a' 1b 24 14 01 1c 2e 'ab' 1b 24 1c 02 1c 2e 'xyz' 0a"},
        {"long item continues below", EscPosTicket().row({{a44 + "bbbbbb", 11}, {"2", 1, centered}}),
         PaperSize::mm80,
         "1b 24 00 00 1c 2e '" + a44 + "' 1b 24 22 02 1c 2e '2' 0a 1b 24 00 00 1c 2e 'bbbbbb' 0a"},
        {"line feed in a cell", EscPosTicket().row({{"Tea\nno sugar", 11}, {"1", 1, centered}}),
         PaperSize::mm80, "1b 24 00 00 1c 2e 'Tea' 1b 24 22 02 1c 2e '1' 0a 1b 24 00 00 1c 2e 'no sugar' 0a"},
        {"reverse cell", EscPosTicket().row({{"X Burger X", 11, {.reverse = true}}, {"2", 1, centered}}),
         PaperSize::mm80, "1b 24 00 00 1d 42 01 1c 2e 'X Burger X' 1b 24 22 02 1d 42 00 1c 2e '2' 0a"},
        {"double width halves the capacity", EscPosTicket().row({{w24 + "tail", 12, {.width = 2}}}),
         PaperSize::mm80, "1b 24 00 00 1d 21 10 1c 2e '" + w24 + "' 0a 1b 24 00 00 1c 2e 'tail' 0a"},
        {"58 mm header",
         EscPosTicket().row({{"Product", 6, bold},
                             {"Qty", 3, {.align = EscPosAlign::right, .bold = true}},
                             {"Amount", 3, {.align = EscPosAlign::right, .bold = true}}}),
         PaperSize::mm58,
         "1b 24 00 00 1b 45 01 1c 2e 'Product' 1b 24 fc 00 1c 2e 'Qty' 1b 24 38 01 1c 2e 'Amount' 0a"},
        // "QR 12.50" fills its column and would touch "2.00": it keeps a blank
        // and continues below, as a longer text does (layouts widen such
        // a column instead).
        {"58 mm continuation",
         EscPosTicket().row({{a16 + "ant", 6}, {"2.00", 3, right}, {"QR 12.50", 3, right}}), PaperSize::mm58,
         "1b 24 00 00 1c 2e '" + a16 +
             "' 1b 24 f0 00 1c 2e '2.00' 1b 24 2c 01 1c 2e 'QR 12.5' 0a"
             " 1b 24 00 00 1c 2e 'ant' 1b 24 74 01 1c 2e '0' 0a"},
        {"a name that fills its column moves on from the next",
         EscPosTicket().row({{std::string(24, 'n'), 6}, {"2", 2}, {"12.50", 2}, {"25.00", 2}}),
         PaperSize::mm80,
         "1b 24 00 00 1c 2e '" + std::string(23, 'n') +
             "' 1b 24 20 01 1c 2e '2' 1b 24 80 01 1c 2e '12.50' 1b 24 e0 01 1c 2e '25.00' 0a"
             " 1b 24 00 00 1c 2e 'n' 0a"},
        {"a right-aligned text with room moves off a left-aligned one",
         EscPosTicket().row({{"12.50", 6, right}, {"Tea", 6}}), PaperSize::mm80,
         "1b 24 d8 00 1c 2e '12.50' 1b 24 20 01 1c 2e 'Tea' 0a"},
        {"58 mm small font holds 42", EscPosTicket().row({{b42 + "cccccccc", 12, {.font = EscPosFont::b}}}),
         PaperSize::mm58, "1b 24 00 00 1b 4d 01 1c 2e '" + b42 + "' 0a 1b 24 00 00 1c 2e 'cccccccc' 0a"},
        // Capacity counts printed characters, not UTF-8 bytes.
        {"accented text cut by characters", EscPosTicket().row({{"Crème brûlée", 3}, {"", 9}}),
         PaperSize::mm58, "1b 24 00 00 1c 2e 43 72 e8 6d 65 20 62 72 0a 1b 24 00 00 1c 2e fb 6c e9 65 0a"},
        {"empty row is a blank line", EscPosTicket().row({{"", 6}, {"", 6}}), PaperSize::mm80, "0a"},
    };
    // Going through bytesOf and hexOf brings the expected text into the same notation as the
    // encoder's output, so spacing and quoting in the table do not matter.
    for (const auto& c : cases)
        EXPECT_EQ(encoded(c.ticket, c.paper), hexOf(bytesOf(c.expected))) << c.name;
}

// A text longer than the line is cut at a blank, never before a figure (so
// "QR" keeps its amount), and a word longer than the line where it ends;
// each piece is a line of its own in the text's style.
TEST(EscPosEncoderTest, LongTextsAreCutAtABlank) {
    const EscPosStyle boldCentre{.align = EscPosAlign::center, .bold = true};
    // The first text has 33 characters, one too many. Its last blank within the line stands before
    // "1650.25", so the cut moves back to the one before "QR". In the date text both blanks stand
    // before a figure; the cut comes after the label, which keeps date and time together. The
    // indent's blanks are no place to cut, so the long word is split after 5 + 27 = 32 characters.
    // Continuation lines repeat no style commands, since the style still holds.
    const std::vector<OperationCase> cases = {
        {"figure stays with its label", EscPosTicket().text("Expected Cash In Hand: QR 1650.25", bold),
         PaperSize::mm58,
         "1b 24 00 00 1b 45 01 1c 2e 'Expected Cash In Hand:' 0a 1b 24 00 00 1c 2e 'QR 1650.25' 0a"},
        {"double size on 58 mm holds 16",
         EscPosTicket().text("COMBINED REGISTER", {.align = EscPosAlign::center, .width = 2, .height = 2}),
         PaperSize::mm58,
         "1b 24 00 00 1b 61 01 1d 21 11 1c 2e 'COMBINED' 0a 1b 24 00 00 1c 2e 'REGISTER' 0a"},
        {"indent kept, long word cut",
         EscPosTicket().text("     " + std::string(30, 'w') + " : QR -5.00", boldCentre), PaperSize::mm58,
         "1b 24 00 00 1b 61 01 1b 45 01 1c 2e '     " + std::string(27, 'w') + "' 0a 1b 24 00 00 1c 2e '" +
             std::string(3, 'w') + " : QR -5.00' 0a"},
        {"a date after its label", EscPosTicket().text("Closed Date: 2024-05-01 22:15:30.250Z"),
         PaperSize::mm58,
         "1b 24 00 00 1c 2e 'Closed Date:' 0a 1b 24 00 00 1c 2e '2024-05-01 22:15:30.250Z' 0a"},
        {"a text that fits is one line", EscPosTicket().text(std::string(32, 'x')), PaperSize::mm58,
         "1b 24 00 00 1c 2e '" + std::string(32, 'x') + "' 0a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encoded(c.ticket, c.paper), hexOf(bytesOf(c.expected))) << c.name;
}

TEST(EscPosEncoderTest, RowWidthsMustMakeTwelve) {
    // The first two sets add up to 11 and 13. {0, 12} and {13, -1} do add up to twelve, so they
    // show that each width must also be positive; an empty row is refused as well.
    for (const std::vector<int>& widths :
         std::vector<std::vector<int>>{{6, 5}, {6, 7}, {0, 12}, {13, -1}, {}}) {
        std::vector<EscPosColumn> columns;
        for (int w : widths)
            columns.push_back({"x", w});
        // The exception must come from row() itself, while the ticket is being built; nothing is
        // encoded here.
        EXPECT_THROW(EscPosTicket().row(columns), std::invalid_argument) << widths.size();
    }
}

// 24 rows a stripe, the top row in the high bit of each column's first byte,
// the last stripe padded with white; the picture keeps its own width.
TEST(EscPosEncoderTest, PicturesAreTwentyFourDotStripes) {
    // Height 30 gives two stripes, 24 rows and 6. In the first, rows 0 and 23 of the left column
    // set the first and last bit of its three bytes: 80 00 01. Row 29 is row 5 of the second
    // stripe, so it gives 04 00 00, and row 24 gives 80 00 00 in the right column. Line spacing is
    // set to 0 before the stripes so that they join, and back to the default after them.
    QImage image = filled(2, 30, Qt::white);
    image.setPixelColor(0, 0, Qt::black);
    image.setPixelColor(0, 23, Qt::black);
    image.setPixelColor(1, 24, Qt::black);
    image.setPixelColor(0, 29, Qt::black);
    EXPECT_EQ(encoded(EscPosTicket().image(image)), hexOf(bytesOf("1c 2e 1b 33 00"
                                                                  " 1b 2a 21 02 00 80 00 01 00 00 00 0a"
                                                                  " 1b 2a 21 02 00 04 00 00 80 00 00 0a"
                                                                  " 1b 32")));

    const QByteArray wide = EscPosEncoder().encode(EscPosTicket().image(filled(600, 30, Qt::white)));
    // The terms are 1c 2e, the spacing command, two stripes of a 5-byte header, three bytes per
    // column and a line feed, and the closing 1b 32. The width 600 is 0258 hex, written 58 02,
    // although an 80 mm line has only 576 dots.
    EXPECT_EQ(wide.size(), 2 + 3 + 2 * (5 + 600 * 3 + 1) + 2);
    EXPECT_EQ(hexOf(wide.mid(5, 5)), "1b 2a 21 58 02");
}

TEST(EscPosEncoderTest, PixelPrintsBlackWhenItsInvertedLuminanceExceeds127) {
    struct Case {
        QColor colour;
        bool black;
    };
    // Grey 127 inverts to 128 and prints, 128 inverts to 127 and does not. Half-transparent black
    // is judged as it looks on white paper: alpha 100 leaves an inverted luminance of 100, alpha
    // 200 leaves 200. Pure green must stay white, which rules out Qt's qGray: it gives 127 for
    // green, and that would print.
    const std::vector<Case> cases = {
        {QColor(0, 0, 0), true},       {QColor(255, 255, 255), false},
        {QColor(127, 127, 127), true}, {QColor(128, 128, 128), false},
        {QColor(255, 0, 0), true},     {QColor(0, 255, 0), false},
        {QColor(0, 0, 255), true},     {QColor(255, 255, 0), false},
        {QColor(0, 0, 0, 0), false}, // transparent: the paper shows
        {QColor(0, 0, 0, 100), false}, {QColor(0, 0, 0, 200), true},
    };
    for (const auto& c : cases) {
        // Byte 10 is the first picture byte: 2 for 1c 2e, 3 for the spacing command and 5 for the
        // stripe header come before it. The single pixel sits in its high bit.
        const QByteArray bytes =
            EscPosEncoder().encode(EscPosTicket().image(filled(1, 1, c.colour, QImage::Format_ARGB32)));
        EXPECT_EQ(static_cast<unsigned char>(bytes.at(10)), c.black ? 0x80 : 0x00)
            << c.colour.name(QColor::HexArgb).toStdString();
    }
    // Greyscale images must go through the same test: level 100 inverts to 155, so it prints.
    QImage grey(1, 1, QImage::Format_Grayscale8);
    grey.fill(100);
    EXPECT_EQ(static_cast<unsigned char>(EscPosEncoder().encode(EscPosTicket().image(grey)).at(10)), 0x80);
}

TEST(EscPosEncoderTest, Latin1TextWithSubstitutions) {
    struct Case {
        std::string in;
        std::string bytes;
    };
    // A character without a Latin-1 form or listed substitute becomes one question mark, so the
    // emoji gives one although it takes four UTF-8 bytes. Broken UTF-8 gives one for each byte, as
    // the two bytes of the cut-off sequence show. Of the control characters tested, only the line
    // feed is kept.
    const std::vector<Case> cases = {
        {"Café «x»", "43 61 66 e9 20 ab 78 22"},
        {"Don’t ´a´", "'Don' 27 't ' 27 'a' 27"},
        {"a\u00a0b • c", "'a b . c'"},
        {"Waiter محمد", "'Waiter ' 3f 3f 3f 3f"},
        {"Tea 😀", "'Tea ?'"},
        {"name\x1bp\x1d"
         "V0",
         "'name?p?V0'"}, // no printer command hidden in a name
        {"a\tb\rc\x7f", "'a?b?c?'"},
        {"line\nnext", "'line' 0a 'next'"},
        {"bad \xff\xfe end \xc3", "'bad ' 3f 3f ' end ' 3f"},
        {"\xe2\x82", "3f 3f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexOf(Latin1Text::encode(c.in)), hexOf(bytesOf(c.bytes))) << c.in;
}

// A whole ticket through the encoder and back through the test decoder.
TEST(EscPosEncoderTest, WholeTicketGolden) {
    QImage logo = filled(120, 30, Qt::white);
    // The line at row 15 lies in the first of the picture's two stripes; the second is all white.
    for (int x = 0; x < 120; ++x)
        logo.setPixelColor(x, 15, Qt::black);
    EscPosTicket ticket;
    // The ticket mixes the operations so that their effects on one another show. The sandwich name
    // has 46 characters, more than the 44 that eleven column units hold even on 80 mm paper, so it
    // continues below, and the reversed cell has to carry its style over a line feed.
    ticket.text(" Reprint ", titleBand)
        .image(logo, EscPosAlign::center)
        .text("KITCHEN ORDER (MODIFIED)", {.align = EscPosAlign::center, .bold = true})
        .row({{"Invoice No: W00042", 6, bold},
              {"2024-05-01 07:05:09 PM", 6, {.align = EscPosAlign::right, .bold = true}}})
        .row({{"Waiter: Ahmed", 6}, {"Table: 12", 6}})
        .rule()
        .row({{"Chicken Shawarma Sandwich - Extra Large Family", 11}, {"+1", 1, centered}})
        .row({{"X Burger - Large X\nno onions", 11, {.reverse = true}}, {"2", 1, centered}})
        .rule()
        .feed(2)
        .pulse()
        .cut();
    // The golden file holds decoded text, not raw bytes, so a difference can be read as a change
    // to the printed ticket.
    const std::string decoded = EscPosDecoder().text(EscPosEncoder().encode(ticket));
    // Qt's test module names the tests' source folder (__FILE__ may be relative).
    expectGolden(decoded, std::string(QT_TESTCASE_SOURCEDIR) + "/printing/golden/whole_ticket.txt");
}
