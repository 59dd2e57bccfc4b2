/*
 * Tests how a table's twelve parts are shared between a name column and its figure columns.
 * Figures start from their usual widths and grow when a text does not fit, at the cost of the
 * names, which keep at least one part.
 */
#include "printing/table_widths.h"

#include <gtest/gtest.h>

TEST(TableWidthsTest, FiguresGrowOnlyAsFarAsTheyNeed) {
    struct Case {
        const char* name;
        PaperSize paper;
        std::vector<TableWidths::Figures> figures;
        std::vector<int> expected;
    };
    // The first expected width is the names' share. "QR 123456.75" has 12 characters, more than 4
    // twelfths of a 32-character line hold, so it grows to 5 and leaves 7.
    const std::vector<Case> cases = {
        {"fitting figures keep the usual widths",
         PaperSize::mm80,
         {{2, {"Qty", "2"}, 1}, {2, {"Price", "1234.50"}, 1}, {2, {"Total", "12345.00"}, 0}},
         {6, 2, 2, 2}},
        {"a figure that fills its column and needs a blank grows",
         PaperSize::mm58,
         {{3, {"Qty", "3.00"}, 0}, {3, {"Amount", "QR 45.00"}, 1}},
         {5, 3, 4}},
        {"thousands on 58 mm", PaperSize::mm58, {{4, {"Amount", "QR 123456.75"}, 0}}, {7, 5}},
        {"a figure wider than any table leaves the names one twelfth",
         PaperSize::mm80,
         {{1, {std::string(60, '9')}, 0}},
         {1, 11}},
        {"several too wide give back from the widest",
         PaperSize::mm80,
         {{2, {std::string(40, '9')}, 0}, {2, {std::string(20, '9')}, 0}},
         {1, 6, 5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TableWidths::fit(EscPosEncoder(c.paper), c.figures), c.expected) << c.name;
}
