/*
 * Checks how a scanned 13-digit weight code is split into an item code and a value, and how the
 * price of an added line is chosen. Parsing gives no result unless the whole text fits.
 */
#include "sale/product_add.h"
#include "sale/weight_code.h"

#include <gtest/gtest.h>

#include <optional>

TEST(WeightCodeTest, DecodesOnlyThirteenDigitsAfter99) {
    struct Case {
        const char* text;
        bool isCode;
        const char* itemText;
        long long item;
        double value;
    };
    // 9900123001500 splits into 99, item 00123 and 001500, which is 1500 thousandths, so 1.5.
    const Case cases[] = {
        {"9900123001500", true, "00123", 123, 1.5},
        {"9900000000000", true, "00000", 0, 0.0},
        {"9912345999999", true, "12345", 12345, 999.999},
        {"9900007012345", true, "00007", 7, 12.345},
        {"9900123000001", true, "00123", 123, 0.001},
        {"990012300150", false, "", 0, 0},   // 12 digits
        {"99001230015000", false, "", 0, 0}, // 14 digits
        {"9800123001500", false, "", 0, 0},
        {"99001a3001500", false, "", 0, 0},
        {"99 0123001500", false, "", 0, 0},
        {"99-0123001500", false, "", 0, 0},
        {"", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        const auto code = WeightCode::parse(c.text);
        // Stops the test on a mismatch, as the checks below dereference the result.
        ASSERT_EQ(code.has_value(), c.isCode) << c.text;
        if (!code)
            continue;
        EXPECT_EQ(code->itemCodeText, c.itemText) << c.text;
        EXPECT_EQ(code->itemCode, c.item) << c.text;
        EXPECT_EQ(code->value, c.value) << c.text;
    }
    // The line shows the item code as text, keeping its leading zeros.
    EXPECT_EQ(WeightCode::parse("9900123001500")->noMatchLine(),
              "❌ No matching product or variation found for SKU: 00123");
}

TEST(WeightCodeTest, WeighingModeAndLinePrice) {
    // The match is case-sensitive, and an empty setting is not the same as an absent one.
    EXPECT_TRUE(WeightCode::weighsQuantity(std::nullopt));
    EXPECT_TRUE(WeightCode::weighsQuantity(std::string("Qty")));
    EXPECT_FALSE(WeightCode::weighsQuantity(std::string("Price")));
    EXPECT_FALSE(WeightCode::weighsQuantity(std::string("qty")));
    EXPECT_FALSE(WeightCode::weighsQuantity(std::string("")));

    // A given price wins over the variation's text; an empty text counts as 0, an unreadable one
    // gives no price.
    EXPECT_EQ(ProductAdd::linePrice(2.5, "9.0"), 2.5);
    EXPECT_EQ(ProductAdd::linePrice(std::nullopt, "9.0"), 9.0);
    EXPECT_EQ(ProductAdd::linePrice(std::nullopt, ""), 0.0);
    EXPECT_EQ(ProductAdd::linePrice(std::nullopt, "n/a"), std::nullopt) << "such a variation is not added";
}

TEST(WeightCodeTest, SingleHitAddsOneAtTheVariationPriceInEveryMode) {
    const ProductAdd add = ProductAdd::fromSingleHit(31);
    EXPECT_EQ(add.variationId, 31);
    EXPECT_EQ(add.quantity, 1.0);
    // Left empty so that linePrice falls back to the variation's own price, 6.5 below.
    EXPECT_EQ(add.price, std::nullopt);
    EXPECT_FALSE(add.weighedPrice);
    EXPECT_EQ(ProductAdd::linePrice(add.price, "6.5"), 6.5);
}
