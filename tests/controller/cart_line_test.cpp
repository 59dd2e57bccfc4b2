/*
 * Checks how a cart line is read from JSON, where absent or unreadable values mostly get defaults,
 * and how its discounted price is worked out.
 */
#include "controller/cart_line.h"

#include <gtest/gtest.h>

TEST(CartLineTest, ReadsLinesLeniently) {
    const CartLine bare = CartLine::fromJson(Json::parse(R"({"variationId":"12"})"));
    // The id may arrive as text; everything absent gets a default, which for the quantity is 1 and
    // not 0.
    EXPECT_EQ(bare.variationId, 12);
    EXPECT_EQ(bare.quantity, 1);
    EXPECT_EQ(bare.price, 0);
    EXPECT_EQ(bare.description, "");
    EXPECT_EQ(bare.discount, 0);
    EXPECT_EQ(bare.discountType, "fixed");

    const CartLine full = CartLine::fromJson(Json::parse(
        R"({"variationId":"x","quantity":2.5,"price":10,"description":"no ice","discount":"1.5","discount_type":"percentage"})"));
    // Text that is no number gives 0 here and does not throw.
    EXPECT_EQ(full.variationId, 0);
    EXPECT_EQ(full.quantity, 2.5);
    EXPECT_EQ(full.price, 10);
    EXPECT_EQ(full.description, "no ice");
    EXPECT_EQ(full.discount, 1.5);
    EXPECT_EQ(full.discountType, "percentage");

    // The quantity is stricter than the id and the discount: even a numeric text is refused with
    // an exception.
    EXPECT_THROW(CartLine::fromJson(Json::parse(R"({"variationId":1,"quantity":"2"})")), JsonKindError);
}

TEST(CartLineTest, DiscountedPrice) {
    struct Case {
        double price;
        double discount;
        const char* type;
        double expected;
    };
    // 10 percent off 50 gives 45, and 5 off 3 stops at 0. An unknown type takes nothing off, so 50
    // stays 50, but the floor still applies and turns -2 into 0. With a discount of 0 the price
    // passes unchanged, even when it is -2.
    for (const Case& c : {Case{3, 5, "fixed", 0}, Case{50, 10, "percentage", 45}, Case{-2, 0, "fixed", -2},
                          Case{50, 10, "bogus", 50}, Case{-2, 1, "bogus", 0}, Case{20, 2.5, "fixed", 17.5}}) {
        CartLine line;
        line.price = c.price;
        line.discount = c.discount;
        line.discountType = c.type;
        EXPECT_DOUBLE_EQ(line.discountedPrice(), c.expected) << c.price << " " << c.discount << " " << c.type;
    }
}
