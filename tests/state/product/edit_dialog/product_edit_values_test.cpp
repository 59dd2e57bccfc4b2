/*
 * Checks that updateCalculations() derives the margin from the prices, or the selling price from
 * the margin when the selling price is empty or 0.
 */
#include "state/product/edit_dialog/product_edit_values.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The last three texts in "before" are purchase price, margin and selling price.
struct EditCase {
    const char* name;
    ProductEditValues before;
    const char* margin;
    const char* selling;
};

// Purchase 10 and selling 12.5 give margin 25.00, replacing the typed 5; with selling 0, that 5
// gives 10.50. Without a usable purchase price the margin becomes "0".
TEST(ProductEditValuesTest, MarginFollowsThePricesAndFillsAnEmptySellingPrice) {
    const std::vector<EditCase> cases{
        {"selling set: margin from prices", {0, "", "", "10", "5", "12.5"}, "25.00", "12.5"},
        {"selling 0: margin sets it", {0, "", "", "10", "5", "0"}, "5", "10.50"},
        {"selling emptied", {0, "", "", "10", "25.00", ""}, "25.00", "12.50"},
        {"no purchase price", {0, "", "", "", "", "7"}, "0", "7"},
        {"zero purchase price", {0, "", "", "0", "", "7"}, "0", "7"},
        {"letters in purchase", {0, "", "", "abc", "", "7"}, "0", "7"},
        {"nothing to do", {0, "", "", "10", "", ""}, "", ""},
    };
    for (const EditCase& c : cases) {
        ProductEditValues values = c.before;
        values.updateCalculations();
        EXPECT_EQ(values.margin, c.margin) << c.name;
        EXPECT_EQ(values.sellingPrice, c.selling) << c.name;
    }
    // Selling at nothing loses the whole purchase price: (0 - 10) / 10 is -100 percent.
    EXPECT_EQ(ProductEditValues::profitMargin(10, 0), "-100.00");
}

} // namespace
